#include "cli/status_report.h"

#include "cli/duration.h"

#include <nlohmann/json.hpp>

namespace kelo::cli {

namespace {
std::string localTime(std::int64_t seconds) {
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm tm{};
    ::localtime_r(&moment, &tm);
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm) ? text : "";
}
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::string displayLine(const StatusReport& status) {
    if (!status.display)
        return status.heldDisplay && !status.heldDisplay->empty()
                   ? "Display: kept on too (" + joined(*status.heldDisplay) +
                         ": what keeps this desktop awake keeps it on)\n"
                   : "Display: may sleep\n";
    if (!status.heldDisplay)
        return "Display: kept on\n";
    if (status.heldDisplay->empty())
        return "Display: cannot be kept on here (nothing on this desktop takes the request); "
               "the computer stays awake\n";
    return "Display: kept on (" + joined(*status.heldDisplay) + ")\n";
}
} // namespace

std::string statusText(const StatusReport& status) {
    if (!status.keloRunning)
        return "Kelo is not running.\n";
    std::string out;
    if (!status.running) {
        out = status.commands.empty() ? "Awake: no\n" : "Awake: only for commands\n";
    } else if (status.secondsLeft < 0) {
        out = "Awake: yes, no time limit (since " + localTime(status.startedAt) + ")\n";
    } else {
        out = "Awake: yes, " + formatDuration(static_cast<std::uint64_t>(status.secondsLeft)) +
              " left (until " + localTime(status.startedAt + status.duration) + ")\n";
    }
    if (status.heldSystem && !status.heldSystem->empty())
        out += "Held through: " + joined(*status.heldSystem) + "\n";
    if (status.running)
        out += displayLine(status);
    if (!status.commands.empty()) {
        out += "Kept awake by " + std::to_string(status.commands.size()) +
               (status.commands.size() == 1 ? " command:\n" : " commands:\n");
        for (const std::string& command : status.commands)
            out += "  " + command + "\n";
    }
    if (status.watchedApps > 0)
        out += "Watching: " + std::to_string(status.watchedApps) +
               (status.watchedApps == 1 ? " application\n" : " applications\n");
    return out;
}

std::string statusJson(const StatusReport& status) {
    nlohmann::ordered_json json;
    json["kelo_running"] = status.keloRunning;
    json["running"] = status.running;
    json["started_at"] = status.startedAt;
    json["duration"] = status.duration;
    json["seconds_left"] = status.secondsLeft;
    json["display"] = status.display;
    json["watched_apps"] = status.watchedApps;
    json["commands"] = status.commands;
    if (status.heldSystem)
        json["held_system"] = *status.heldSystem;
    if (status.heldDisplay)
        json["held_display"] = *status.heldDisplay;
    return json.dump() + "\n";
}

} // namespace kelo::cli
