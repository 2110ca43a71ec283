/*
 * Keeps a table of players keyed by bus name and folds it into the summary a menu row shows. An
 * entry comes in through appeared() and goes out through left(); the setters only touch entries
 * already there, so an answer that arrives after its player left is dropped. The setters by owner
 * match the connection that appeared() stored, and one connection may hold several names.
 * summary() is worked out anew from the table on each call.
 */
#include "automatic/media_players.h"

#include "core/clean_text.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace kelo {

namespace {
bool isPlaying(const std::string& status) {
    return status == "Playing";
}
} // namespace

bool isPlayerName(const std::string& name) {
    const std::string_view prefix(kMprisPrefix);
    // The bare prefix with nothing after it is refused, so a player's name has at least one
    // character left for its label.
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

bool MediaPlayers::appeared(const std::string& name, const std::string& owner) {
    if (!isPlayerName(name) || owner.empty())
        return false;
    const auto it = players_.find(name);
    if (it != players_.end()) {
        // A new owner knows nothing of the old one's playing.
        if (it->second.owner != owner)
            it->second = {owner, false, {}};
        return true;
    }
    // Checked only for new names: a followed player can still change owner while the table is
    // full.
    if (players_.size() >= kMaxPlayers)
        return false;
    players_.emplace(name, Player{owner, false, {}});
    return true;
}

void MediaPlayers::left(const std::string& name) {
    players_.erase(name);
}

void MediaPlayers::setStatus(const std::string& name, const std::string& status) {
    const auto it = players_.find(name);
    if (it != players_.end())
        it->second.playing = isPlaying(status);
}

void MediaPlayers::setStatusOfOwner(const std::string& owner, const std::string& status) {
    for (auto& [name, player] : players_)
        if (player.owner == owner)
            player.playing = isPlaying(status);
}

void MediaPlayers::setIdentity(const std::string& name, const std::string& identity) {
    const auto it = players_.find(name);
    if (it != players_.end())
        it->second.identity = cleanText(identity, kMaxLabel);
}

void MediaPlayers::setIdentityOfOwner(const std::string& owner, const std::string& identity) {
    const std::string cleaned = cleanText(identity, kMaxLabel);
    for (auto& [name, player] : players_)
        if (player.owner == owner)
            player.identity = cleaned;
}

std::string MediaPlayers::ownerOf(const std::string& name) const {
    const auto it = players_.find(name);
    return it == players_.end() ? std::string() : it->second.owner;
}

bool MediaPlayers::ownsPlayer(const std::string& owner) const {
    return std::any_of(players_.begin(), players_.end(),
                       [&owner](const auto& entry) { return entry.second.owner == owner; });
}

MediaSummary MediaPlayers::summary() const {
    MediaSummary summary;
    std::set<std::string> seen;
    for (const auto& [name, player] : players_) {
        if (!player.playing)
            continue;
        summary.playing = true;
        std::string label = player.identity.empty() ? playerLabel(name) : player.identity;
        // A repeated label counts neither as named nor as more. Playing labels A, A, B, C, D, E, F
        // give the five names A to E and more = 1.
        if (!seen.insert(label).second)
            continue;
        if (summary.players.size() < kMaxNamed)
            summary.players.push_back(std::move(label));
        else
            ++summary.more;
    }
    return summary;
}

std::string playerLabel(const std::string& busName) {
    // "org.mpris.MediaPlayer2.vlc.instance1234" becomes "vlc"; a rest that starts with ".instance"
    // is kept, as cutting there would leave nothing.
    std::string name =
        isPlayerName(busName) ? busName.substr(std::string_view(kMprisPrefix).size()) : busName;
    // Several windows of one player register as "vlc.instance1234": one name for them all.
    if (const auto dot = name.find(".instance"); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return cleanText(name, kMaxLabel);
}

bool hasFullScreenState(const std::vector<unsigned>& states, unsigned fullScreenAtom) {
    // Atom 0 means the atom could not be had, so it matches nothing, not even a 0 in the list.
    return fullScreenAtom != 0 &&
           std::find(states.begin(), states.end(), fullScreenAtom) != states.end();
}

} // namespace kelo
