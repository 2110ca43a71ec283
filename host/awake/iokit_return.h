#pragma once

#include <cstdint>

namespace kelo {

// Power-assertion backends report failures with the IOKit return codes the UI already knows,
// whatever the platform underneath. Linux backends map their D-Bus failures as follows:
//   bus not connected, service absent or call unsupported -> kIOReturnUnsupported
//   caller refused (AccessDenied, InteractiveAuthorizationRequired) -> kIOReturnNotPermitted
//   no reply in time                                        -> kIOReturnTimeout
//   release of an identifier we do not hold                 -> kIOReturnNotFound
//   any other error reply or malformed reply                -> kIOReturnError
namespace iokit {
inline constexpr std::int32_t common(std::uint32_t code) {
    return static_cast<std::int32_t>(0xe0000000u | code);
}
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kError = common(0x2bc);
inline constexpr std::int32_t kUnsupported = common(0x2c7);
inline constexpr std::int32_t kTimeout = common(0x2d6);
inline constexpr std::int32_t kNotPermitted = common(0x2e2);
inline constexpr std::int32_t kNotFound = common(0x2f0);
} // namespace iokit

} // namespace kelo
