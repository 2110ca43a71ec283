#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/clean_text.h"

#include <nlohmann/json.hpp>

namespace kelo {

// One inhibitor as a power service lists it. Its texts come from other programs: any bytes,
// any length.
struct Inhibitor {
    std::string who;
    std::string why;
    // logind's words: "sleep", "idle", "shutdown", "handle-lid-switch", …; the session
    // manager's "logout" and "switch-user" beside them.
    std::vector<std::string> what;
    std::string mode; // "block", "delay", "block-weak"

    bool operator==(const Inhibitor&) const = default;
};

// A hold of Kelo's own: the person's run, a command's hold or an automatic rule's (by its name).
struct OwnHold {
    enum class Kind { Run, Hold, Automatic };
    Kind kind = Kind::Run;
    std::string name; // empty for the run
    bool display = false;
};

// What the holders menu shows: Kelo's own holds first, then every other program's (texts
// cleaned, the same program's locks for the same reason in one entry), at most `limit` in all;
// `more` counts the entries left out.
struct HolderList {
    std::vector<OwnHold> own;
    std::vector<Inhibitor> others;
    std::size_t more = 0;
};

inline constexpr std::size_t kHolderRows = 20;
inline constexpr std::size_t kWhoChars = 40;
inline constexpr std::size_t kWhyChars = 60;

// Whether this inhibitor is one of Kelo's (its processes name themselves "Kelo", or by the
// application id, and their reasons "Kelo - Keep … Awake…").
bool isKelos(const Inhibitor& inhibitor);

// What the services listed; `unread` counts inhibitors they named but whose details were not
// read (past a bound, or not answered in time).
struct ListedInhibitors {
    std::vector<Inhibitor> inhibitors;
    std::size_t unread = 0;
};

// The list from Kelo's own holds and the services' inhibitors (Kelo's own left out of those:
// they are shown once, as Kelo's).
HolderList makeHolderList(std::vector<OwnHold> own, const ListedInhibitors& listed,
                          std::size_t limit = kHolderRows);

// {"own": [{"kind": "run"|"hold"|"automatic", "name", "display"}],
//  "others": [{"who", "why", "what": [..], "mode"}], "more": n}
nlohmann::json toJson(const HolderList& list);

// The session manager's inhibit flags (1 logout, 2 switch user, 4 suspend, 8 idle) as logind's
// words.
std::vector<std::string> sessionFlagWords(std::uint32_t flags);

} // namespace kelo
