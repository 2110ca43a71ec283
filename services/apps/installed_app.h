#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kelo {

// One application bundle found by a scan. Texts are valid UTF-8.
struct InstalledApp {
    std::optional<std::string> icon;
    std::string name;
    std::string path;
    bool running = false;
    // Whether a running check can tell that it runs; a launcher that execs another program
    // cannot be told.
    bool recognisable = true;

    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

// Members in ascending byte order of their names: icon, name, path, recognisable, running;
// `recognisable` only when false.
nlohmann::json toJson(const InstalledApp& app);
nlohmann::json toJson(const std::vector<InstalledApp>& apps);

} // namespace kelo
