/*
 * Turns the controller's last report into the snapshot for one given moment.
 */
#include "control/control_status.h"

#include <algorithm>

namespace kelo {

ControlSnapshot snapshotAt(const ControlStatus& status, std::int64_t nowMs) {
    ControlSnapshot snapshot;
    snapshot.display = status.display;
    snapshot.watchedApps = status.watchedApps;
    if (!status.running)
        return snapshot;
    snapshot.running = true;
    snapshot.startedAt = status.startedAtMs / 1000;
    snapshot.duration = status.duration;
    if (status.duration == 0 || status.startedAtMs <= 0)
        return snapshot;
    // Widened to 64 bits first, since a long duration in milliseconds overflows 32 bits.
    const std::int64_t endMs = status.startedAtMs + std::int64_t{status.duration} * 1000;
    const std::int64_t leftMs = std::max<std::int64_t>(0, endMs - nowMs);
    // Rounds up: 59500 ms left gives 60499 / 1000 = 60, and 0 stays 0.
    const std::int64_t leftSeconds = (leftMs + 999) / 1000;
    snapshot.secondsLeft = leftSeconds;
    return snapshot;
}

} // namespace kelo
