#include "popover/manager/app_list_icons.h"

namespace kelo {

void AppListIcons::remember(const nlohmann::json& appList) {
    icons_.clear();
    if (!appList.is_array())
        return;
    for (const nlohmann::json& app : appList) {
        if (!app.is_object())
            continue;
        const auto icon = app.find("icon");
        if (icon != app.end() && icon->is_string() && !icon->get_ref<const std::string&>().empty())
            icons_.insert(icon->get<std::string>());
    }
}

} // namespace kelo
