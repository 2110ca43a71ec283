#pragma once

#include <cstdint>
#include <functional>

namespace kelo {

// Milliseconds since the Unix epoch; injectable so tests can move time, also backwards.
using WallClock = std::function<std::int64_t()>;

std::int64_t systemWallClockMs();

} // namespace kelo
