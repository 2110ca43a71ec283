#pragma once

#include <span>

namespace kelo {

// Whether an XML property list is safe to hand to the property-list reader, which builds and
// frees the tree recursively: a few megabytes of nested <array> elements overflow the stack.
// Counts the nesting of arrays and dictionaries and the number of elements against the limits
// that binary lists get; comments, CDATA, processing instructions and declarations are skipped.
// Whether the rest is well-formed is left to the reader.
bool xmlPlistIsSafeToParse(std::span<const char> plist);

} // namespace kelo
