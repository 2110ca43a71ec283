/*
 * Checks the step between the raw inhibitors and what the user is shown, with plain values and no
 * services. `makeHolderList` passes each text through `cleanText`, leaves out Kelo's own
 * inhibitors, merges entries that look the same once cleaned, and cuts the result to a total limit
 * while counting the rest in `more`. `toJson` then turns the list into the controller's form. Much
 * of this is checked by tables of cases, where one row is one input with its expected result.
 */
#include "holders/holder_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo {
namespace {

struct CleanCase {
    const char* name;
    std::string raw;
    // Counted in characters, with the ellipsis included: at a limit of 60, 60 letters pass
    // unchanged, while 61 become 59 letters and the ellipsis.
    std::size_t max;
    std::string shown;
};

class CleanText : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanText, MakesOneSafeLineOfBoundedLength) {
    EXPECT_EQ(cleanText(GetParam().raw, GetParam().max), GetParam().shown);
}

const std::string k60(60, 'a');

// In malformed UTF-8 each bad byte becomes a replacement character of its own, so an encoded
// surrogate gives three and a sequence past the end of Unicode four. In
// "control_characters_dropped" the length 11 takes in the literal's closing NUL, which must be
// dropped as well, and "c" stands in a literal of its own because "\x9bc" would be read as a
// single escape.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CleanText,
    ::testing::Values(
        CleanCase{"plain", "Playing video", 60, "Playing video"},
        CleanCase{"exactly_the_limit", k60, 60, k60},
        CleanCase{"one_past_the_limit", k60 + "b", 60, std::string(59, 'a') + "\u2026"},
        CleanCase{"huge", std::string(100000, 'x'), 10, "xxxxxxxxx\u2026"},
        // No space left dangling before the ellipsis.
        CleanCase{"cut_after_a_word", "abcd efgh", 6, "abcd\u2026"},
        // Characters, not bytes: a cut never splits a character.
        CleanCase{"counts_characters", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 4,
                  "\u00e9\u00e9\u00e9\u2026"},
        CleanCase{"emoji_kept", "\U0001F3B5 Music", 60, "\U0001F3B5 Music"},
        CleanCase{"ampersand_kept_for_the_menu_to_escape", "Tom & Jerry", 60, "Tom & Jerry"},
        CleanCase{"newlines_and_tabs_are_one_space", "Line one\n\tline\r\ntwo", 60,
                  "Line one line two"},
        CleanCase{"trimmed_and_collapsed", "  a   b  ", 60, "a b"},
        CleanCase{"only_space", " \t\n ", 60, ""}, CleanCase{"empty", "", 60, ""},
        CleanCase{"control_characters_dropped",
                  std::string("a\x01\x07\x1b[31mb\x7f", 11) + "\xc2\x9b"
                                                              "c",
                  60, "a[31mbc"},
        CleanCase{"nul_dropped", std::string("a\0b", 3), 60, "ab"},
        CleanCase{"bidi_overrides_dropped", "evil\u202Etxt.exe\u2066x\u2069", 60, "eviltxt.exex"},
        CleanCase{"zero_width_and_bom_dropped", "\uFEFFa\u200Bb", 60, "ab"},
        CleanCase{"line_separators_are_spaces", "a\u2028b\u2029c", 60, "a b c"},
        CleanCase{"stray_continuation_byte", "a\x80z", 60, "a\uFFFDz"},
        CleanCase{"cut_short_sequence_at_the_end", "ab\xe2\x82", 60, "ab\uFFFD\uFFFD"},
        CleanCase{"overlong_slash", "a\xc0\xafz", 60, "a\uFFFD\uFFFDz"},
        CleanCase{"encoded_surrogate", "a\xed\xa0\x80z", 60, "a\uFFFD\uFFFD\uFFFDz"},
        CleanCase{"past_unicode", "\xf4\x90\x80\x80", 60, "\uFFFD\uFFFD\uFFFD\uFFFD"},
        CleanCase{"latin1_bytes", "Caf\xe9", 60, "Caf\uFFFD"}),
    [](const auto& test) { return std::string(test.param.name); });

// Used for raw input and expected output alike, whichever service the entry is meant to come from.
Inhibitor logind(std::string who, std::string why, std::vector<std::string> what,
                 std::string mode = "block") {
    return {std::move(who), std::move(why), std::move(what), std::move(mode)};
}

TEST(HolderList, LeavesOutKelosOwnInhibitorsWhateverServiceListsThem) {
    const ListedInhibitors listed{{
        logind("Kelo", "Kelo - Keep System Awake", {"sleep"}),
        logind("Kelo", "Kelo - Keep Display Awake", {"idle"}),
        logind("app.kelo.Kelo", "Kelo - Keep System Awake for make", {"sleep"}),
        // The portal relays without a name of ours.
        logind("", "Kelo - Keep Display Awake for make", {"idle"}),
        logind("Firefox", "Playing video", {"idle"}),
        // A name alone is no proof: another program may call itself so.
        logind("Kelo", "Backing up", {"sleep"}),
    }};
    // Four of the six listed entries go, the portal's by its reason alone. They do not count in
    // `more`, which is only for entries there was no room to show.
    const HolderList list = makeHolderList(
        {{OwnHold::Kind::Run, "", true}, {OwnHold::Kind::Hold, "make", false}}, listed);
    ASSERT_EQ(list.own.size(), 2u);
    EXPECT_EQ(list.own[1].name, "make");
    EXPECT_EQ(list.others, (std::vector<Inhibitor>{logind("Firefox", "Playing video", {"idle"}),
                                                   logind("Kelo", "Backing up", {"sleep"})}));
    EXPECT_EQ(list.more, 0u);
}

TEST(HolderList, ShowsOneEntryForAProgramsLocksForOneReason) {
    const ListedInhibitors listed{{
        logind("Firefox", "Playing video", {"sleep"}),
        logind("gnome-shell", "Locking the screen", {"sleep"}, "delay"),
        logind("Firefox", "Playing video", {"idle", "sleep"}),
        // Another mode or reason is another entry.
        logind("Firefox", "Playing video", {"shutdown"}, "delay"),
        logind("Firefox", "Downloading", {"sleep"}),
        // Texts are compared as shown.
        logind("Firefox ", "Playing\nvideo", {"handle-lid-switch", ""}),
        logind("upower", "", {}, ""),
    }};
    // The first, third and sixth entries become one, at the place of the first: {"sleep"}, then
    // "idle" from {"idle", "sleep"}, then "handle-lid-switch". Repeated and empty words are
    // skipped, and an empty mode is shown as "block".
    const HolderList list = makeHolderList({}, listed);
    EXPECT_EQ(list.others,
              (std::vector<Inhibitor>{
                  logind("Firefox", "Playing video", {"sleep", "idle", "handle-lid-switch"}),
                  logind("gnome-shell", "Locking the screen", {"sleep"}, "delay"),
                  logind("Firefox", "Playing video", {"shutdown"}, "delay"),
                  logind("Firefox", "Downloading", {"sleep"}),
                  logind("upower", "", {}, "block"),
              }));
}

TEST(HolderList, CleansEveryTextItPasses) {
    const ListedInhibitors listed{
        {logind(std::string(500, 'w') + "\n", "why\x1b" + std::string(500, 'y'),
                {"sle\x01"
                 "ep",
                 std::string(100, 'z')},
                "block\n")}};
    const HolderList list = makeHolderList({{OwnHold::Kind::Hold, "a\tb\xff", false}}, listed);
    EXPECT_EQ(list.own[0].name, "a b\uFFFD");
    ASSERT_EQ(list.others.size(), 1u);
    const Inhibitor& shown = list.others[0];
    EXPECT_EQ(shown.who, std::string(kWhoChars - 1, 'w') + "\u2026");
    // The escape character is dropped before the length is counted: "why", `kWhyChars` - 4 letters
    // and the ellipsis make exactly `kWhyChars`.
    EXPECT_EQ(shown.why, "why" + std::string(kWhyChars - 4, 'y') + "\u2026");
    // Each word of `what` is bounded too: 100 letters come out as 29 and the ellipsis.
    EXPECT_EQ(shown.what, (std::vector<std::string>{"sleep", std::string(29, 'z') + "\u2026"}));
    EXPECT_EQ(shown.mode, "block");
}

// `own`, `others` and `unread` go in; `ownShown`, `othersShown` and `more` are expected out.
struct BoundCase {
    const char* name;
    std::size_t own;
    std::size_t others;
    std::size_t unread;
    std::size_t ownShown;
    std::size_t othersShown;
    std::size_t more;
};

class Bounded : public ::testing::TestWithParam<BoundCase> {};

TEST_P(Bounded, ShowsAtMostTheLimitOwnHoldsFirstAndCountsTheRest) {
    const BoundCase& c = GetParam();
    // These holds are all alike and still count one by one: unlike other programs' inhibitors,
    // Kelo's own are not merged.
    std::vector<OwnHold> own(c.own, OwnHold{OwnHold::Kind::Hold, "cmd", false});
    ListedInhibitors listed;
    listed.unread = c.unread;
    // Each name differs, since equal entries would be merged and the counts would no longer match
    // the table.
    for (std::size_t i = 0; i < c.others; ++i)
        listed.inhibitors.push_back(logind("app " + std::to_string(i), "why", {"sleep"}));
    const HolderList list = makeHolderList(std::move(own), listed);
    EXPECT_EQ(list.own.size(), c.ownShown);
    EXPECT_EQ(list.others.size(), c.othersShown);
    EXPECT_EQ(list.more, c.more);
    // `front` must not be called on an empty vector, and two of the cases show no other program.
    if (!list.others.empty()) {
        EXPECT_EQ(list.others.front().who, "app 0");
    }
}

// The limit of 20 covers both parts together. One own hold leaves room for 19 of 5000 others, and
// 4981 are counted; 25 own holds fill it, so `more` is the 5 left over plus all 3 others, 8. What
// the reader left unread is added on top.
INSTANTIATE_TEST_SUITE_P(Counts, Bounded,
                         ::testing::Values(BoundCase{"nothing", 0, 0, 0, 0, 0, 0},
                                           BoundCase{"under", 2, 18, 0, 2, 18, 0},
                                           BoundCase{"one_over", 2, 19, 0, 2, 18, 1},
                                           BoundCase{"thousands", 1, 5000, 0, 1, 19, 4981},
                                           BoundCase{"own_fill_it", 25, 3, 0, 20, 0, 8},
                                           BoundCase{"unread_counted", 0, 3, 7, 0, 3, 7}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HolderList, TellsTheControllerEachPart) {
    const HolderList list{{{OwnHold::Kind::Run, "", true},
                           {OwnHold::Kind::Hold, "make", false},
                           {OwnHold::Kind::Automatic, "media playing", true}},
                          {logind("Firefox", "Playing video", {"sleep", "idle"})},
                          3};
    // Parsed values are compared, so the order of keys and the spacing do not matter.
    EXPECT_EQ(toJson(list), nlohmann::json::parse(R"({
        "own": [{"kind": "run", "name": "", "display": true},
                {"kind": "hold", "name": "make", "display": false},
                {"kind": "automatic", "name": "media playing", "display": true}],
        "others": [{"who": "Firefox", "why": "Playing video", "what": ["sleep", "idle"],
                    "mode": "block"}],
        "more": 3})"));
}

TEST(HolderList, NamesTheSessionManagersFlagsInLogindsWords) {
    EXPECT_EQ(sessionFlagWords(0), std::vector<std::string>{});
    EXPECT_EQ(sessionFlagWords(4), std::vector<std::string>{"sleep"});
    // The words come in a fixed order, not in that of the bits, and 16 has no word and is passed
    // over.
    EXPECT_EQ(sessionFlagWords(1 | 2 | 4 | 8 | 16),
              (std::vector<std::string>{"sleep", "idle", "logout", "switch-user"}));
}

} // namespace
} // namespace kelo
