#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kelo::testing {

// Central European time as a POSIX rule (no tzdata needed), for the object's life.
class FixedTimeZone {
public:
    explicit FixedTimeZone(const char* rule = "CET-1CEST,M3.5.0,M10.5.0/3") {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    ~FixedTimeZone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Saturday 2026-03-28 12:00 CET (11:00 UTC); the clocks go forward the next night at 02:00.
inline constexpr std::time_t kNow = 1774695600;

} // namespace kelo::testing
