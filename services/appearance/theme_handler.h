#pragma once

#include "appearance/wall_clock.h"
#include "core/event_sink.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kelo {

// Turns the burst of notifications that one appearance switch causes into one theme-changed
// event: a notification within 100 ms of the last event let through is dropped.
class ThemeHandler {
public:
    static constexpr std::int64_t kQuietMs = 100;

    // buildColors gives the ThemeColors JSON text as the theme command would answer now.
    ThemeHandler(EventSink& sink, std::function<std::string()> buildColors,
                 WallClock clock = systemWallClockMs);

    void notify();

    // Wall-clock time of the last event let through; 0 before the first.
    std::int64_t stamp() const { return stamp_; }

private:
    EventSink& sink_;
    std::function<std::string()> buildColors_;
    WallClock clock_;
    std::int64_t stamp_ = 0;
};

} // namespace kelo
