#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// The locale suffixes a localised key is looked up with, best first, for a BCP 47 language tag:
// "sr-Latn-RS" gives sr_RS@latin, sr_RS, sr@latin, sr (the desktop entry matching order).
// An empty or unusable tag gives none.
std::vector<std::string> localeKeysFor(std::string_view languageTag);

} // namespace kelo
