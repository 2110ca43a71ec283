// Any bytes as a desktop entry: parsing it and reading its localised name must answer, not crash.
#include "xdg/desktop_entry.h"
#include "xdg/locale_keys.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto entry = kelo::parseDesktopEntry(text))
        (void)kelo::localizedName(*entry, kelo::localeKeysFor("sr-Latn-RS"));
    return 0;
}
