#include "installed_app.h"

namespace kelo {

nlohmann::json toJson(const InstalledApp& app) {
    // nlohmann::json keeps object members in a std::map, so byte order comes for free.
    nlohmann::json object = nlohmann::json::object();
    object["icon"] = app.icon ? nlohmann::json(*app.icon) : nlohmann::json(nullptr);
    object["name"] = app.name;
    object["path"] = app.path;
    object["running"] = app.running;
    if (!app.recognisable)
        object["recognisable"] = false;
    return object;
}

nlohmann::json toJson(const std::vector<InstalledApp>& apps) {
    nlohmann::json array = nlohmann::json::array();
    for (const InstalledApp& app : apps)
        array.push_back(toJson(app));
    return array;
}

} // namespace kelo
