#include "appearance/theme_colors.h"

#include "appearance/theme_color.h"

#include <algorithm>
#include <map>

namespace kelo {

std::string buildThemeColors(const SystemColors& colors) {
    // std::string compares bytes as unsigned char: the byte order the map promises.
    std::map<std::string, nlohmann::ordered_json> members;
    for (std::string_view name : kThemeColorNames)
        members.emplace(std::string(name), themeColorJson(colors.color(name)));
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (auto& [name, value] : members)
        json[name] = std::move(value);
    return json.dump();
}

} // namespace kelo
