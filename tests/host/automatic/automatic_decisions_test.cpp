/*
 * Checks, without a bus or a display, how reports about media players become a summary and how
 * automatic reasons become power holds. MediaPlayers is fed names, owners, statuses and identities
 * by hand, and its summary is compared after the last step. The hold tests run setAutomaticHold on
 * a CommandHolds over simulated assertions, then compare the assertions really held with the names
 * the holds list. Both parts depend on order: a status counts only after its name has appeared,
 * and a hold can be taken again after a refusal.
 */
#include "automatic/automatic_holds.h"
#include "automatic/media_players.h"
#include "awake/command_holds.h"
#include "simulated_power_assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace kelo {

// GoogleTest finds this by argument-dependent lookup, so it stands in the namespace of
// MediaSummary; inside the unnamed namespace it would not be found and failures would print raw
// bytes.
void PrintTo(const MediaSummary& summary, std::ostream* out) {
    *out << (summary.playing ? "playing" : "not playing") << " [";
    for (const std::string& name : summary.players)
        *out << '"' << name << "\" ";
    *out << "] more " << summary.more;
}

namespace {

// Each case is a short history of one bus and the summary it must end in; the order of the calls
// is the point of most cases.
TEST(MediaPlayersTest, FollowsPlayersThroughTheirNamesAndOwners) {
    struct Case {
        const char* what;
        // A plain function pointer, so the steps cannot capture anything and act only on the
        // object they are given.
        void (*steps)(MediaPlayers&);
        MediaSummary expected;
    };
    const std::vector<Case> cases = {
        {"a player plays",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.vlc", ":1.5");
             p.setStatus("org.mpris.MediaPlayer2.vlc", "Playing");
         },
         {true, {"vlc"}, 0}},
        {"paused and stopped do not count",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.a", ":1.1");
             p.appeared("org.mpris.MediaPlayer2.b", ":1.2");
             // Only the exact status "Playing" counts, so both players stay known here while the
             // summary remains empty.
             p.setStatus("org.mpris.MediaPlayer2.a", "Paused");
             p.setStatus("org.mpris.MediaPlayer2.b", "Stopped");
         },
         {}},
        {"a status for a name that never came is ignored",
         [](MediaPlayers& p) { p.setStatus("org.mpris.MediaPlayer2.ghost", "Playing"); },
         {}},
        {"a signal from the owner applies to its names",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.mpv", ":1.7");
             p.appeared("org.mpris.MediaPlayer2.other", ":1.8");
             // The signal carries a connection, not a player name. Owner :1.7 has only mpv, so the
             // other player stays as it was.
             p.setStatusOfOwner(":1.7", "Playing");
         },
         {true, {"mpv"}, 0}},
        {"a player that leaves stops counting",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.vlc", ":1.5");
             p.setStatus("org.mpris.MediaPlayer2.vlc", "Playing");
             p.left("org.mpris.MediaPlayer2.vlc");
         },
         {}},
        {"a new owner of the name starts as not playing",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.vlc", ":1.5");
             p.setStatus("org.mpris.MediaPlayer2.vlc", "Playing");
             // The name moves from :1.5 to :1.9 without leaving first. The old owner's "Playing"
             // must not carry over, or a restarted player would count before it has said anything.
             p.appeared("org.mpris.MediaPlayer2.vlc", ":1.9");
         },
         {}},
        {"names that are no players are not followed",
         [](MediaPlayers& p) {
             // The bare prefix with no player after it is refused, just like a foreign name.
             EXPECT_FALSE(p.appeared("org.mpris.MediaPlayer2.", ":1.1"));
             EXPECT_FALSE(p.appeared("org.example.Player", ":1.1"));
             // Both names were refused, so owner :1.1 has no player this status could apply to.
             p.setStatusOfOwner(":1.1", "Playing");
         },
         {}},
        {"a player goes by its Identity once it tells it",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.vlc.instance7", ":1.5");
             p.setStatus("org.mpris.MediaPlayer2.vlc.instance7", "Playing");
             p.setIdentity("org.mpris.MediaPlayer2.vlc.instance7", "VLC media player");
         },
         {true, {"VLC media player"}, 0}},
        {"an empty or blank Identity leaves the bus name",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.mpv", ":1.5");
             p.appeared("org.mpris.MediaPlayer2.vlc", ":1.6");
             p.setStatusOfOwner(":1.5", "Playing");
             p.setStatusOfOwner(":1.6", "Playing");
             p.setIdentity("org.mpris.MediaPlayer2.mpv", "");
             p.setIdentity("org.mpris.MediaPlayer2.vlc", "VLC");
             // Spaces, a tab, a zero-width space and a direction override leave nothing once
             // cleaned. The blank text also takes away the "VLC" set just before, so the label
             // falls back to the bus name.
             p.setIdentity("org.mpris.MediaPlayer2.vlc", " \u200B\t\u202E ");
         },
         {true, {"mpv", "vlc"}, 0}},
        {"an Identity signalled by the owner names each of its players",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.a", ":1.5");
             p.appeared("org.mpris.MediaPlayer2.b", ":1.6");
             p.setStatusOfOwner(":1.5", "Playing");
             p.setStatusOfOwner(":1.6", "Playing");
             // Only the names of owner :1.5 are renamed; b belongs to :1.6 and keeps its bus name.
             p.setIdentityOfOwner(":1.5", "Rhythmbox");
         },
         {true, {"Rhythmbox", "b"}, 0}},
        {"players of one Identity are named once",
         [](MediaPlayers& p) {
             for (const char* tail : {"chromium.instance1", "chromium.instance2", "vlc"}) {
                 const std::string name = std::string("org.mpris.MediaPlayer2.") + tail;
                 p.appeared(name, std::string(":1.") + tail);
                 p.setStatus(name, "Playing");
                 // The two chromium names get the same Identity and collapse into one entry, while
                 // vlc gets an empty one and keeps its bus name.
                 p.setIdentity(name, tail[0] == 'c' ? "Chromium" : "");
             }
         },
         {true, {"Chromium", "vlc"}, 0}},
        {"an Identity and a bus name that read the same are one",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.mpv", ":1.5");
             p.appeared("org.mpris.MediaPlayer2.other", ":1.6");
             p.setStatusOfOwner(":1.5", "Playing");
             p.setStatusOfOwner(":1.6", "Playing");
             // The text "mpv" now comes once from a bus name and once from an Identity. Duplicates
             // are judged by the text shown, whatever its source.
             p.setIdentity("org.mpris.MediaPlayer2.other", "mpv");
         },
         {true, {"mpv"}, 0}},
        {"a hostile Identity is cleaned and cut",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.evil", ":1.5");
             p.setStatus("org.mpris.MediaPlayer2.evil", "Playing");
             // The override, the control byte and the zero-width space vanish and the line break
             // becomes a space, giving "Player " with 7 characters. Then 32 of the x fit before
             // the ellipsis, 40 characters in all, and the invalid last byte falls beyond the cut.
             // The literal is split after \x01 because the "e" that follows would be read as
             // another hex digit.
             p.setIdentity("org.mpris.MediaPlayer2.evil", "\u202EPlay\x01"
                                                          "er\n\u200B" +
                                                              std::string(100, 'x') + "\xff");
         },
         {true, {"Player " + std::string(32, 'x') + "\u2026"}, 0}},
        {"a new owner of the name is named by the bus name again",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.vlc", ":1.5");
             p.setIdentity("org.mpris.MediaPlayer2.vlc", "VLC media player");
             // The new owner may be another program, so the Identity told by the old one is
             // forgotten along with its status.
             p.appeared("org.mpris.MediaPlayer2.vlc", ":1.9");
             p.setStatus("org.mpris.MediaPlayer2.vlc", "Playing");
         },
         {true, {"vlc"}, 0}},
        {"a status of the wrong case is no playing",
         [](MediaPlayers& p) {
             p.appeared("org.mpris.MediaPlayer2.vlc", ":1.5");
             p.setStatus("org.mpris.MediaPlayer2.vlc", "playing");
         },
         {}},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so no player carries over from the case before.
        MediaPlayers players;
        c.steps(players);
        EXPECT_EQ(players.summary(), c.expected) << c.what;
    }
}

TEST(MediaPlayersTest, MoreCountsTheNamesBeyondThoseShown) {
    MediaPlayers players;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "org.mpris.MediaPlayer2.p" + std::to_string(i);
        players.appeared(name, ":1." + std::to_string(i));
        // All twelve play, so every one of them takes part in the count below.
        players.setStatus(name, "Playing");
        // Six programs, two windows each.
        players.setIdentity(name, "Player " + std::to_string(i / 2));
    }
    const MediaSummary summary = players.summary();
    EXPECT_EQ(summary.players.size(), MediaPlayers::kMaxNamed);
    // Integer division gives the twelve players six labels, "Player 0" to "Player 5". One is left
    // over beyond those shown, so the count is of distinct labels and not of players.
    EXPECT_EQ(summary.more, 1U);
}

// A single connection may claim any number of names, so the table has a ceiling and the summary a
// smaller one.
TEST(MediaPlayersTest, ThousandsOfPlayersAreBoundedAndNamedAFew) {
    MediaPlayers players;
    for (int i = 0; i < 5000; ++i)
        players.appeared("org.mpris.MediaPlayer2.p" + std::to_string(i), ":1.42");
    // All the names share one owner, so this one status sets every player that was accepted.
    players.setStatusOfOwner(":1.42", "Playing");
    EXPECT_EQ(players.size(), MediaPlayers::kMaxPlayers);
    const MediaSummary summary = players.summary();
    EXPECT_TRUE(summary.playing);
    EXPECT_EQ(summary.players.size(), MediaPlayers::kMaxNamed);
    // The accepted names have different labels and no Identity, so nothing collapses and the rest
    // is the plain difference.
    EXPECT_EQ(summary.more, MediaPlayers::kMaxPlayers - MediaPlayers::kMaxNamed);
    // Room again once some leave.
    players.left("org.mpris.MediaPlayer2.p0");
    EXPECT_TRUE(players.appeared("org.mpris.MediaPlayer2.late", ":1.43"));
}

TEST(MediaPlayersTest, LabelsAreShortCleanAndWithoutTheirInstance) {
    // The instance suffix is dropped in both spellings, with a dot and digits or with underscores.
    // A hundred letters become 39 and an ellipsis, 40 characters together. In the damaged name the
    // control byte goes and the invalid byte turns into the replacement character.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"org.mpris.MediaPlayer2.vlc", "vlc"},
        {"org.mpris.MediaPlayer2.vlc.instance4711", "vlc"},
        {"org.mpris.MediaPlayer2.chromium.instance12345", "chromium"},
        {"org.mpris.MediaPlayer2.firefox.instance_1_42", "firefox"},
        {"org.mpris.MediaPlayer2." + std::string(100, 'a'), std::string(39, 'a') + "\u2026"},
        {"org.mpris.MediaPlayer2.bad\x01\xff", "bad\uFFFD"},
        {"org.mpris.MediaPlayer2.spotify", "spotify"},
    };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(playerLabel(name), label) << name;
}

TEST(FullScreenStateTest, FindsTheFullScreenAtomAmongTheStates) {
    // The list of states comes first and the atom sought second; its place in the list does not
    // matter.
    EXPECT_TRUE(hasFullScreenState({10, 20, 30}, 20));
    EXPECT_FALSE(hasFullScreenState({10, 30}, 20));
    EXPECT_FALSE(hasFullScreenState({}, 20));
    // An atom the server could not name matches nothing.
    EXPECT_FALSE(hasFullScreenState({0}, 0));
}

// Sorted, so the comparisons do not depend on the order in which the assertions were taken.
std::vector<std::string> heldNames(const SimulatedPowerAssertions& assertions) {
    std::vector<std::string> names;
    for (const auto& assertion : assertions.held())
        names.push_back(assertion.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AutomaticHoldsTest, HoldsBesideTheCommandsAndAreToldApart) {
    SimulatedPowerAssertions assertions;
    CommandHolds holds(assertions);
    // These calls return an error or nothing, so false means the hold was taken. The last argument
    // leaves the display out, which is why make has a system assertion only.
    ASSERT_FALSE(holds.take(1, "make", false));
    ASSERT_FALSE(setAutomaticHold(holds, AutomaticReason::Media, true));
    // Taking one already held changes nothing.
    ASSERT_FALSE(setAutomaticHold(holds, AutomaticReason::Media, true));
    ASSERT_FALSE(setAutomaticHold(holds, AutomaticReason::FullScreen, true));
    // Five assertions from three holds: one for make and two for each automatic reason, display
    // and system.
    EXPECT_EQ(heldNames(assertions), (std::vector<std::string>{
                                         "Kelo - Keep Display Awake for full-screen window",
                                         "Kelo - Keep Display Awake for media playing",
                                         "Kelo - Keep System Awake for full-screen window",
                                         "Kelo - Keep System Awake for make",
                                         "Kelo - Keep System Awake for media playing",
                                     }));
    // The command is left out, and the names are not sorted as text: media comes before full
    // screen.
    EXPECT_EQ(automaticHoldNames(holds),
              (std::vector<std::string>{"media playing", "full-screen window"}));
    const auto listed = holds.list();
    // An automatic hold is one entry here although it has two assertions behind it.
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_EQ(listed[0].kind, CommandHolds::Kind::Command);
    EXPECT_EQ(listed[1].kind, CommandHolds::Kind::Automatic);

    ASSERT_FALSE(setAutomaticHold(holds, AutomaticReason::Media, false));
    // Giving up a hold that is already gone is no error, so a caller can repeat its wish without
    // keeping track.
    ASSERT_FALSE(setAutomaticHold(holds, AutomaticReason::Media, false));
    EXPECT_EQ(automaticHoldNames(holds), (std::vector<std::string>{"full-screen window"}));
    // The command's hold is untouched by the automatic ones.
    EXPECT_TRUE(holds.release(1));
    EXPECT_EQ(heldNames(assertions),
              (std::vector<std::string>{"Kelo - Keep Display Awake for full-screen window",
                                        "Kelo - Keep System Awake for full-screen window"}));
}

// An automatic hold needs both its assertions. When the display one is refused, none may stay
// behind.
TEST(AutomaticHoldsTest, ARefusalLeavesNothingHeld) {
    SimulatedPowerAssertions assertions;
    CommandHolds holds(assertions);
    assertions.refuseType(AssertionType::PreventUserIdleDisplaySleep, 5);
    // A value here is the error. The two checks after it show that neither an assertion nor an
    // entry is left over.
    EXPECT_TRUE(setAutomaticHold(holds, AutomaticReason::Media, true).has_value());
    EXPECT_TRUE(heldNames(assertions).empty());
    EXPECT_TRUE(automaticHoldNames(holds).empty());
    assertions.refuseType(std::nullopt);
    // The refused attempt must not count as held already, or this call would do nothing and no
    // assertion would be taken.
    EXPECT_FALSE(setAutomaticHold(holds, AutomaticReason::Media, true));
    EXPECT_EQ(automaticHoldNames(holds), (std::vector<std::string>{"media playing"}));
}

// The match is exact, case included; any other text gives no reason rather than a default one.
TEST(AutomaticHoldsTest, ReasonsAreReadFromTheirNamesOnly) {
    EXPECT_EQ(automaticReasonFrom("media"), AutomaticReason::Media);
    EXPECT_EQ(automaticReasonFrom("fullScreen"), AutomaticReason::FullScreen);
    EXPECT_EQ(automaticReasonFrom("Media"), std::nullopt);
    EXPECT_EQ(automaticReasonFrom(""), std::nullopt);
}

} // namespace
} // namespace kelo
