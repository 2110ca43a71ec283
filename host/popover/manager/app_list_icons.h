#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace kelo {

// The icon files of the last application list given to the popover page: the only files the
// page may have converted, so that it can neither read other pictures nor learn which paths
// exist.
class AppListIcons {
public:
    // Takes the `icon` of each record of a get_installed_and_running answer, in place of the
    // icons of the list before; an answer of another shape leaves none.
    void remember(const nlohmann::json& appList);
    bool contains(const std::string& path) const { return icons_.contains(path); }

private:
    std::set<std::string> icons_;
};

} // namespace kelo
