/*
 * Reads key file text into groups and decodes values on request. parse makes one pass over the
 * lines and fills three members that belong together: group names and entry lists share an index,
 * and the map leads from a name to that index. Values are looked up through entries, so an unknown
 * group behaves like an empty one. They are stored with their escapes because a list has to be
 * split before its escapes are undone; the caller picks the decoder that suits the key.
 */
#include "xdg/key_file.h"

#include <unordered_set>

namespace kelo {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// entries returns a reference, so a missing group needs an object that outlives the call.
const KeyFile::Entries kNoEntries;

} // namespace

KeyFile KeyFile::parse(std::string_view text) {
    KeyFile file;
    // Lines of a group met a second time are dropped, as are lines before the first group.
    KeyFile::Entries* current = nullptr;
    std::unordered_set<std::string> seenKeys;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline the rest of the text is the last line, and removing all of it
        // ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        if (content.front() == '[') {
            // The old group is closed before the header is checked, so lines after a malformed or
            // repeated header do not land in the group above it.
            current = nullptr;
            // Three characters make the shortest header with a name: "[A]" passes, "[]" does not.
            if (content.back() != ']' || content.size() < 3)
                continue;
            std::string name(content.substr(1, content.size() - 2));
            if (file.groupIndex_.contains(name))
                continue;
            // The size is read before the list is added, so it is the position the new list will
            // get.
            file.groupIndex_.emplace(name, file.groupEntries_.size());
            file.groupNames_.push_back(std::move(name));
            // Adding a group may move the lists in memory; the pointer stays good because it is
            // renewed in the same step.
            current = &file.groupEntries_.emplace_back();
            seenKeys.clear();
            continue;
        }
        const std::size_t equals = content.find('=');
        if (current == nullptr || equals == std::string_view::npos)
            continue;
        std::string key(trimmed(content.substr(0, equals)));
        if (key.empty() || !seenKeys.insert(key).second)
            continue;
        // Leading blanks of a value are not part of it; trailing ones are.
        std::string_view value = line.substr(line.find('=') + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        current->emplace_back(std::move(key), std::string(value));
    }
    return file;
}

bool KeyFile::hasGroup(std::string_view group) const {
    return groupIndex_.contains(std::string(group));
}

const KeyFile::Entries& KeyFile::entries(std::string_view group) const {
    const auto found = groupIndex_.find(std::string(group));
    return found == groupIndex_.end() ? kNoEntries : groupEntries_[found->second];
}

// The view points into this KeyFile and must not outlive it.
std::optional<std::string_view> KeyFile::value(std::string_view group, std::string_view key) const {
    for (const auto& [name, value] : entries(group))
        if (name == key)
            return std::string_view(value);
    return std::nullopt;
}

std::string unescapeValue(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        switch (raw[i + 1]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += raw[i + 1];
            break;
        }
        // Passing over the escaped character as well keeps "\\n" a backslash and an "n" instead of
        // a line break.
        ++i;
    }
    return out;
}

std::vector<std::string> splitListValue(std::string_view raw) {
    std::vector<std::string> items;
    std::string item;
    const auto finish = [&] {
        if (!item.empty())
            items.push_back(unescapeValue(item));
        item.clear();
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            // "\;" is a semicolon inside an item; other escapes wait for unescapeValue.
            if (raw[i + 1] == ';') {
                item += ';';
            } else {
                // The pair is copied whole, so in "a\\;b" the second backslash does not protect
                // the semicolon: the items are "a\" and "b".
                item += raw[i];
                item += raw[i + 1];
            }
            ++i;
        } else if (raw[i] == ';') {
            finish();
        } else {
            item += raw[i];
        }
    }
    finish();
    return items;
}

bool isTrue(std::optional<std::string_view> raw) {
    // Nothing is trimmed here, so "true" followed by a blank, which parse keeps, is false.
    return raw && *raw == "true";
}

} // namespace kelo
