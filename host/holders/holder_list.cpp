#include "holders/holder_list.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace kelo {

namespace {

// logind knows about ten words; more from one program tell nothing more.
constexpr std::size_t kMaxWords = 12;

const std::string kSystemReason = "Kelo - Keep System Awake";
const std::string kDisplayReason = "Kelo - Keep Display Awake";

std::string normalizedMode(const std::string& mode) {
    const std::string cleaned = cleanText(mode, 20);
    return cleaned.empty() ? "block" : cleaned;
}

} // namespace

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
