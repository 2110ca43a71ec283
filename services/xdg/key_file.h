#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelo {

// A text in the freedesktop key file format (desktop entries, icon theme indexes, settings
// files): "[Group]" headers followed by "Key=Value" lines. Values stay raw; each reader
// unescapes the keys it uses. Comment, blank and malformed lines are skipped; of a group or a
// key that comes twice, the first one counts.
class KeyFile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    static KeyFile parse(std::string_view text);

    bool hasGroup(std::string_view group) const;
    // The raw value of `key` in `group`, or nullopt.
    std::optional<std::string_view> value(std::string_view group, std::string_view key) const;
    // Every key and value of the group in file order; empty when there is no such group.
    const Entries& entries(std::string_view group) const;
    // Group names in file order, each once.
    const std::vector<std::string>& groups() const { return groupNames_; }

private:
    std::vector<std::string> groupNames_;
    std::vector<Entries> groupEntries_;
    std::unordered_map<std::string, std::size_t> groupIndex_;
};

// A string value with the escapes \s, \n, \t, \r and \\ undone; others stay as they are.
std::string unescapeValue(std::string_view raw);

// A list value split at unescaped ";" (a trailing one ends the list), each item unescaped
// like a string, "\;" giving ";". Empty items are left out.
std::vector<std::string> splitListValue(std::string_view raw);

// A boolean value: exactly "true" is true; anything else, or a missing key, is false.
bool isTrue(std::optional<std::string_view> raw);

} // namespace kelo
