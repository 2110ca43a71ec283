#pragma once

#include <string>
#include <string_view>

namespace kelo {

// The bytes as UTF-8, each invalid sequence (its longest valid-looking start) replaced by U+FFFD.
std::string utf8Lossy(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

} // namespace kelo
