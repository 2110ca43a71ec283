/*
 * Turns a desktop entry's text into a DesktopEntry and picks the name to show for a list of wanted
 * locales. Parsing walks the raw pairs of one group and converts each known key by its kind: text
 * is unescaped, flags go through isTrue, lists through splitListValue. Locale suffixes are stored
 * as written; their encoding is stripped only when localizedName compares them.
 */
#include "xdg/desktop_entry.h"

#include "xdg/key_file.h"

namespace kelo {

namespace {

constexpr std::string_view kGroup = "Desktop Entry";

// A key's locale without its encoding: "de_DE.UTF-8@euro" is de_DE@euro.
std::string withoutEncoding(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos)
        return std::string(locale);
    const std::size_t at = locale.find('@', dot);
    std::string out(locale.substr(0, dot));
    if (at != std::string_view::npos)
        out += locale.substr(at);
    return out;
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text) {
    const KeyFile file = KeyFile::parse(text);
    if (!file.hasGroup(kGroup))
        return std::nullopt;
    DesktopEntry entry;
    // Other keys are ignored, and an absent key leaves its field at the default. For "Name[de]", 8
    // characters long, substr(5, 2) gives "de"; the size check keeps out "Name[]".
    for (const auto& [key, raw] : file.entries(kGroup)) {
        if (key == "Type")
            entry.type = unescapeValue(raw);
        else if (key == "Name")
            entry.name = unescapeValue(raw);
        else if (key.starts_with("Name[") && key.back() == ']' && key.size() > 6)
            entry.localizedNames.emplace_back(key.substr(5, key.size() - 6), unescapeValue(raw));
        else if (key == "Exec")
            entry.exec = unescapeValue(raw);
        else if (key == "TryExec")
            entry.tryExec = unescapeValue(raw);
        else if (key == "Path")
            entry.workingFolder = unescapeValue(raw);
        else if (key == "Icon")
            entry.icon = unescapeValue(raw);
        else if (key == "NoDisplay")
            entry.noDisplay = isTrue(raw);
        else if (key == "Hidden")
            entry.hidden = isTrue(raw);
        else if (key == "OnlyShowIn")
            entry.onlyShowIn = splitListValue(raw);
        else if (key == "NotShowIn")
            entry.notShowIn = splitListValue(raw);
    }
    return entry;
}

// The order of localeKeys decides, not that of the file, and empty translations are passed over.
// The result refers into entry, which must outlive it.
const std::string& localizedName(const DesktopEntry& entry,
                                 const std::vector<std::string>& localeKeys) {
    for (const std::string& wanted : localeKeys)
        for (const auto& [locale, name] : entry.localizedNames)
            // Keys may carry an encoding ("de_DE.UTF-8"), which the matching ignores.
            if (!name.empty() && withoutEncoding(locale) == wanted)
                return name;
    return entry.name;
}

} // namespace kelo
