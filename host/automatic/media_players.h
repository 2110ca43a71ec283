#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kelo {

inline constexpr const char* kMprisPrefix = "org.mpris.MediaPlayer2.";

// What the media players on the bus tell, in short: whether any plays, and the first few that
// do, by names fit for a menu row. Players of one name (two windows of one browser) are named
// once: the row says which programs play, not how many windows.
struct MediaSummary {
    bool playing = false;
    std::vector<std::string> players;
    // Names of playing players beyond those named.
    std::size_t more = 0;

    bool operator==(const MediaSummary&) const = default;
};

// The MPRIS players as their bus names and signals tell (no Qt, so the decisions are tested
// alone): which are there, which connection owns each, which play and what each calls itself
// (its Identity). Players are outside input: at most kMaxPlayers are followed (the rest are not
// seen until some leave), their Identity is cleaned and shortened, and the summary names at
// most kMaxNamed.
class MediaPlayers {
public:
    static constexpr std::size_t kMaxPlayers = 256;
    static constexpr std::size_t kMaxNamed = 5;

    // A player's bus name came (or changed owner); false when it is no player or is not followed.
    bool appeared(const std::string& name, const std::string& owner);
    void left(const std::string& name);
    // The PlaybackStatus a player's name answered with.
    void setStatus(const std::string& name, const std::string& status);
    // The PlaybackStatus a connection signalled: it applies to every player name it owns.
    void setStatusOfOwner(const std::string& owner, const std::string& status);
    // The Identity a player's name answered with; empty (or nothing left once cleaned) names it
    // by its bus name again.
    void setIdentity(const std::string& name, const std::string& identity);
    // The Identity a connection signalled, for every player name it owns.
    void setIdentityOfOwner(const std::string& owner, const std::string& identity);
    // The connection that owns a followed player's name; empty when none.
    std::string ownerOf(const std::string& name) const;
    // Whether `owner` owns a followed player.
    bool ownsPlayer(const std::string& owner) const;

    MediaSummary summary() const;
    std::size_t size() const { return players_.size(); }

private:
    struct Player {
        std::string owner;
        bool playing = false;
        std::string identity; // cleaned; empty when unknown
    };
    std::map<std::string, Player> players_;
};

// Whether `name` is an MPRIS player's bus name.
bool isPlayerName(const std::string& name);

// A player's name for a menu row when its Identity is not known: its bus name without the MPRIS
// prefix, its instance suffix (".instance1234", ".instance_1_42") dropped, cleaned as
// cleanText() does to at most kMaxLabel characters, so neither its length nor its bytes reach
// the menu as they came.
inline constexpr std::size_t kMaxLabel = 40;
std::string playerLabel(const std::string& busName);

// Whether the _NET_WM_STATE atoms of a window hold the full-screen one.
bool hasFullScreenState(const std::vector<unsigned>& states, unsigned fullScreenAtom);

} // namespace kelo
