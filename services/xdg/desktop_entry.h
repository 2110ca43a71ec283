#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelo {

// What a desktop entry's [Desktop Entry] group says about an application. Texts are unescaped
// but not checked for valid UTF-8.
struct DesktopEntry {
    std::string type;
    std::string name;
    // Name[LOCALE] values by locale suffix, in file order.
    std::vector<std::pair<std::string, std::string>> localizedNames;
    std::optional<std::string> exec;
    std::optional<std::string> tryExec;
    // The working folder of the program ("Path").
    std::optional<std::string> workingFolder;
    std::string icon;
    bool noDisplay = false;
    bool hidden = false;
    std::vector<std::string> onlyShowIn;
    std::vector<std::string> notShowIn;
};

// Real entries are a few KiB; the largest carry translations of many keys.
inline constexpr std::size_t kMaxDesktopEntryBytes = 512 * 1024;

// The entry in a desktop file's text, or nullopt when it has no [Desktop Entry] group.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text);

// The name for the first of `localeKeys` (see localeKeysFor) that has one, else Name.
const std::string& localizedName(const DesktopEntry& entry,
                                 const std::vector<std::string>& localeKeys);

} // namespace kelo
