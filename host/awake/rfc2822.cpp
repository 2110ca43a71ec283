#include "awake/rfc2822.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kelo {

namespace {
constexpr std::array<const char*, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

std::string formatRfc2822(const std::tm& local, long utcOffsetSeconds) {
    const long offsetMinutes = std::labs(utcOffsetSeconds) / 60;
    const char sign = utcOffsetSeconds < 0 ? '-' : '+';
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kWeekdays.at(static_cast<std::size_t>(local.tm_wday % 7)), local.tm_mday,
                  kMonths.at(static_cast<std::size_t>(local.tm_mon % 12)), local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, sign, offsetMinutes / 60,
                  offsetMinutes % 60);
    return buffer.data();
}

std::string formatRfc2822Local(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return formatRfc2822(local, local.tm_gmtoff);
}

} // namespace kelo
