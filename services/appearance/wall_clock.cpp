#include "appearance/wall_clock.h"

#include <chrono>

namespace kelo {

std::int64_t systemWallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace kelo
