#include "automatic/media_players.h"

#include <algorithm>
#include <string_view>

namespace kelo {

namespace {
bool isPlaying(const std::string& status) {
    return status == "Playing";
}
} // namespace

bool isPlayerName(const std::string& name) {
    const std::string_view prefix(kMprisPrefix);
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

bool MediaPlayers::appeared(const std::string& name, const std::string& owner) {
    if (!isPlayerName(name) || owner.empty())
        return false;
    const auto it = players_.find(name);
    if (it != players_.end()) {
        // A new owner knows nothing of the old one's playing.
        if (it->second.owner != owner)
            it->second = {owner, false};
        return true;
    }
    if (players_.size() >= kMaxPlayers)
        return false;
    players_.emplace(name, Player{owner, false});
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

bool MediaPlayers::ownsPlayer(const std::string& owner) const {
    return std::any_of(players_.begin(), players_.end(),
                       [&owner](const auto& entry) { return entry.second.owner == owner; });
}

MediaSummary MediaPlayers::summary() const {
    MediaSummary summary;
    for (const auto& [name, player] : players_) {
        if (!player.playing)
            continue;
        summary.playing = true;
        if (summary.players.size() < kMaxNamed)
            summary.players.push_back(playerLabel(name));
        else
            ++summary.more;
    }
    return summary;
}

std::string playerLabel(const std::string& busName) {
    std::string name =
        isPlayerName(busName) ? busName.substr(std::string_view(kMprisPrefix).size()) : busName;
    // Several windows of one player register as "vlc.instance1234": one name for them all.
    if (const auto dot = name.find(".instance"); dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::string label;
    for (const char c : name) {
        if (label.size() >= kMaxLabel) {
            label.replace(kMaxLabel - 3, 3, "...");
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        label.push_back(byte >= 0x20 && byte < 0x7f ? c : '?');
    }
    return label;
}

bool hasFullScreenState(const std::vector<unsigned>& states, unsigned fullScreenAtom) {
    return fullScreenAtom != 0 &&
           std::find(states.begin(), states.end(), fullScreenAtom) != states.end();
}

} // namespace kelo
