#pragma once

#include <span>

namespace kelo {

// Whether a binary property list ("bplist00") is safe to hand to the property-list reader.
// The reader follows object references recursively and copies shared objects once per
// reference, so a few hundred bytes can nest deep enough to overflow the stack or expand to
// billions of nodes; and it aborts on a text holding a NUL character. Such files are refused
// here, like any file that does not parse. Structure beyond that is left to the reader.
bool binaryPlistIsSafeToParse(std::span<const char> plist);

inline constexpr unsigned kMaxPlistDepth = 256;
inline constexpr unsigned kMaxPlistNodes = 200000;

} // namespace kelo
