#pragma once

#include <string_view>

namespace kelo {

// Whether a folder entry is an application bundle by its name: the part after the last "." is
// exactly "app", and that "." is not the first character (".Hidden.app" counts, ".app" not).
bool hasAppExtension(std::string_view entryName);

// The entry name without its extension: the text before the last ".".
std::string_view withoutExtension(std::string_view entryName);

} // namespace kelo
