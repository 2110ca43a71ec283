#pragma once

#include <optional>
#include <string>

namespace kelo {

// The name of the X11 display the application shows on, or nothing when it does not run on
// X11 (Wayland, offscreen).
std::optional<std::string> applicationX11Display();

} // namespace kelo
