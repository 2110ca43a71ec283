#pragma once

#include <ctime>
#include <string>

namespace kelo {

// "Tue, 1 Jul 2003 10:52:37 +0200": the broken-down local time and its offset east of UTC.
std::string formatRfc2822(const std::tm& local, long utcOffsetSeconds);

// The moment in the process's local time zone.
std::string formatRfc2822Local(std::time_t moment);

} // namespace kelo
