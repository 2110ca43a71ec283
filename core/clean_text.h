#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelo {

// Another program's text (an inhibitor's, a media player's name) as one line of at most
// `maxChars` characters: valid UTF-8 (a broken sequence becomes U+FFFD), without control,
// bidirectional-override, zero-width or line-separator characters, runs of white space made one
// space, trimmed; cut with "…" when longer.
std::string cleanText(std::string_view raw, std::size_t maxChars);

} // namespace kelo
