// Any bytes as an Info.plist: finding CFBundleIconFile must answer, not crash.
#include "apps/bundle_icon.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)kelo::iconFileFromInfoPlist(std::span(reinterpret_cast<const char*>(data), size));
    return 0;
}
