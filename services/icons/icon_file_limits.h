#pragma once

#include <cstdint>

namespace kelo {

// Icon files larger than this are refused: real PNG, SVG and XPM icons stay far below, and a
// PNG is handed to the page as it is.
inline constexpr std::uint64_t kMaxIconFileBytes = 4 * 1024 * 1024;

// ICNS files hold many sizes of one picture; ten 1024-pixel ones still fit.
inline constexpr std::uint64_t kMaxIcnsFileBytes = 64 * 1024 * 1024;

} // namespace kelo
