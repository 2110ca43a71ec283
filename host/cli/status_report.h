#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace kelo::cli {

// What `kelo status` reports: the running Kelo's GetStatus answer, or that Kelo is not running.
struct StatusReport {
    bool keloRunning = false;
    bool running = false;
    std::int64_t startedAt = 0;    // Unix seconds, 0 when not running
    std::uint32_t duration = 0;    // seconds, 0 = no limit or not running
    std::int64_t secondsLeft = -1; // -1 = no limit or not running
    bool display = false;
    std::uint32_t watchedApps = 0;
    // The commands whose holds keep the computer awake, apart from the run above.
    std::vector<std::string> commands = {};
    // Why Kelo keeps the computer awake by itself ("media playing"), apart from both.
    std::vector<std::string> automatic = {};
    // What keeps the system and the display awake, by name; absent from a Kelo that does not
    // say. An empty display list while the display is wanted: nothing here can keep it on.
    std::optional<std::vector<std::string>> heldSystem = std::nullopt;
    std::optional<std::vector<std::string>> heldDisplay = std::nullopt;
};

// A few lines for people; times in the local time zone.
std::string statusText(const StatusReport& status);
// The one line a successful `kelo start` prints: what is held, and until when (the time of day
// alone on the day of `now`).
std::string startedText(const StatusReport& status, std::time_t now);
// One JSON object on one line, the D-Bus member names plus "kelo_running".
std::string statusJson(const StatusReport& status);

} // namespace kelo::cli
