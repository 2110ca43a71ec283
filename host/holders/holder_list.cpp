#include "holders/holder_list.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace kelo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of `text` from `at`, which moves past it; a byte that starts no valid
// sequence (overlong, a surrogate, past U+10FFFF, cut short) is read alone as U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    if (at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return value;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Characters that would change how the rest of the row reads, or show as nothing.
bool isDropped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// logind knows about ten words; more from one program tell nothing more.
constexpr std::size_t kMaxWords = 12;

const std::string kSystemReason = "Kelo - Keep System Awake";
const std::string kDisplayReason = "Kelo - Keep Display Awake";

std::string normalizedMode(const std::string& mode) {
    const std::string cleaned = cleanText(mode, 20);
    return cleaned.empty() ? "block" : cleaned;
}

} // namespace

std::string cleanText(std::string_view raw, std::size_t maxChars) {
    std::vector<char32_t> chars;
    chars.reserve(std::min(raw.size(), maxChars + 1));
    bool pendingSpace = false;
    // Past this many kept characters the rest only tells that there is more.
    for (std::size_t at = 0; at < raw.size() && chars.size() <= maxChars;) {
        const char32_t c = nextCodePoint(raw, at);
        if (isSpace(c)) {
            pendingSpace = !chars.empty();
            continue;
        }
        if (isDropped(c))
            continue;
        if (pendingSpace) {
            chars.push_back(' ');
            pendingSpace = false;
        }
        chars.push_back(c);
    }
    if (chars.size() > maxChars) {
        chars.resize(maxChars > 0 ? maxChars - 1 : 0);
        while (!chars.empty() && chars.back() == ' ')
            chars.pop_back();
        if (maxChars > 0)
            chars.push_back(0x2026);
    }
    std::string out;
    out.reserve(chars.size());
    for (const char32_t c : chars)
        appendUtf8(out, c);
    return out;
}

bool isKelos(const Inhibitor& inhibitor) {
    const std::string_view why = inhibitor.why;
    return why.starts_with(kSystemReason) || why.starts_with(kDisplayReason);
}

HolderList makeHolderList(std::vector<OwnHold> own, const ListedInhibitors& listed,
                          std::size_t limit) {
    HolderList list;
    // The same program often takes several locks for one reason (sleep and idle): one entry.
    std::vector<Inhibitor> groups;
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> groupOf;
    for (const Inhibitor& inhibitor : listed.inhibitors) {
        if (isKelos(inhibitor))
            continue;
        Inhibitor cleaned{cleanText(inhibitor.who, kWhoChars),
                          cleanText(inhibitor.why, kWhyChars),
                          {},
                          normalizedMode(inhibitor.mode)};
        const auto key = std::make_tuple(cleaned.who, cleaned.why, cleaned.mode);
        auto [it, added] = groupOf.emplace(key, groups.size());
        if (added)
            groups.push_back(std::move(cleaned));
        Inhibitor& group = groups[it->second];
        for (const std::string& word : inhibitor.what) {
            std::string what = cleanText(word, 30);
            if (!what.empty() &&
                std::find(group.what.begin(), group.what.end(), what) == group.what.end() &&
                group.what.size() < kMaxWords)
                group.what.push_back(std::move(what));
        }
    }
    const std::size_t ownShown = std::min(own.size(), limit);
    const std::size_t othersShown = std::min(groups.size(), limit - ownShown);
    list.more = own.size() - ownShown + groups.size() - othersShown + listed.unread;
    own.resize(ownShown);
    groups.resize(othersShown);
    for (OwnHold& hold : own)
        hold.name = cleanText(hold.name, kWhyChars);
    list.own = std::move(own);
    list.others = std::move(groups);
    return list;
}

nlohmann::json toJson(const HolderList& list) {
    nlohmann::json own = nlohmann::json::array();
    for (const OwnHold& hold : list.own)
        own.push_back({{"kind", hold.kind == OwnHold::Kind::Run         ? "run"
                                : hold.kind == OwnHold::Kind::Automatic ? "automatic"
                                                                        : "hold"},
                       {"name", hold.name},
                       {"display", hold.display}});
    nlohmann::json others = nlohmann::json::array();
    for (const Inhibitor& inhibitor : list.others)
        others.push_back({{"who", inhibitor.who},
                          {"why", inhibitor.why},
                          {"what", inhibitor.what},
                          {"mode", inhibitor.mode}});
    return {{"own", own}, {"others", others}, {"more", list.more}};
}

std::vector<std::string> sessionFlagWords(std::uint32_t flags) {
    std::vector<std::string> words;
    if (flags & 4u)
        words.emplace_back("sleep");
    if (flags & 8u)
        words.emplace_back("idle");
    if (flags & 1u)
        words.emplace_back("logout");
    if (flags & 2u)
        words.emplace_back("switch-user");
    return words;
}

} // namespace kelo
