#pragma once

#include <cstdint>

namespace kelo {

// What the UI controller last said about its run.
struct ControlStatus {
    bool running = false;
    // Unix milliseconds; 0 when not running or not known.
    std::int64_t startedAtMs = 0;
    // Seconds; 0 = no limit or not running.
    std::uint32_t duration = 0;
    bool display = false;
    std::uint32_t watchedApps = 0;
    // Whether the person's setting keeps the display on, whatever the run does.
    bool displaySetting = false;

    bool operator==(const ControlStatus&) const = default;
};

// The status as the D-Bus interface reports it, read at one moment.
struct ControlSnapshot {
    bool running = false;
    std::int64_t startedAt = 0; // Unix seconds, 0 when not running
    std::uint32_t duration = 0;
    // -1 when no limit or not running; 64 bits, so every duration's end can be told.
    std::int64_t secondsLeft = -1;
    bool display = false;
    std::uint32_t watchedApps = 0;
};

// Seconds left are rounded up, so a run started this instant reports its whole length.
ControlSnapshot snapshotAt(const ControlStatus& status, std::int64_t nowMs);

} // namespace kelo
