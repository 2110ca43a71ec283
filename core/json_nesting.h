#pragma once

#include <string_view>

namespace kelo {

// Whether no array or object in the JSON text lies deeper than `maxDepth`. The parser itself
// copes with any depth, but every consumer of a parsed value recurses (copies, printing), so
// pathological nesting is refused before parsing. Malformed text is not judged here.
bool jsonNestingWithin(std::string_view text, int maxDepth);

} // namespace kelo
