#include "appearance/theme_handler.h"

namespace kelo {

ThemeHandler::ThemeHandler(EventSink& sink, std::function<std::string()> buildColors,
                           WallClock clock)
    : sink_(sink), buildColors_(std::move(buildColors)), clock_(std::move(clock)) {}

void ThemeHandler::notify() {
    const std::int64_t now = clock_();
    const std::int64_t elapsed = now - stamp_;
    // A clock set back puts now before the stamp. The time since the last event is unknown
    // then, so the notification goes through rather than muting events until the clock has
    // caught up again, which could take hours.
    if (elapsed >= 0 && elapsed <= kQuietMs)
        return;
    stamp_ = now;
    sink_.emitEvent("theme-changed", buildColors_());
}

} // namespace kelo
