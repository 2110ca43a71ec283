#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace kelo {

// The text of "CFBundleIconFile" in an Info.plist held in memory (XML or binary), or nullopt
// when the data does not parse, its root is not a dictionary, or the key is missing or not a text.
std::optional<std::string> iconFileFromInfoPlist(std::span<const char> plist);

// The icon file of a bundle as its Contents/Info.plist names it, with ".icns" appended unless
// the name already ends with it. Whether the icon file exists is not checked.
std::optional<std::filesystem::path> bundleIconPath(const std::filesystem::path& bundle);

} // namespace kelo
