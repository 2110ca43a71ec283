/*
 * Ties each automatic reason to one fixed id in CommandHolds, so no record of what was taken is
 * kept here. Whether a hold exists is looked up by that id in holds.list(), and the names to show
 * are picked from the same list by kind.
 */
#include "automatic/automatic_holds.h"

namespace kelo {

const char* automaticHoldName(AutomaticReason reason) {
    switch (reason) {
    case AutomaticReason::Media:
        return "media playing";
    case AutomaticReason::FullScreen:
        break;
    }
    return "full-screen window";
}

std::optional<AutomaticReason> automaticReasonFrom(const std::string& text) {
    if (text == "media")
        return AutomaticReason::Media;
    if (text == "fullScreen")
        return AutomaticReason::FullScreen;
    return std::nullopt;
}

std::optional<AwakeError> setAutomaticHold(CommandHolds& holds, AutomaticReason reason, bool held) {
    // The enum's number is part of the id: Media gives 2^63 and FullScreen 2^63 + 1, so a later
    // call finds the hold an earlier one took.
    const std::uint64_t id = kAutomaticHoldIdBase + static_cast<std::uint64_t>(reason);
    bool isHeld = false;
    for (const CommandHolds::Hold& hold : holds.list())
        isHeld = isHeld || hold.id == id;
    if (!held) {
        holds.release(id);
        return std::nullopt;
    }
    if (isHeld)
        return std::nullopt;
    // Media and a full-screen window are watched: the screen stays on as well.
    return holds.take(id, automaticHoldName(reason), true, CommandHolds::Kind::Automatic);
}

std::vector<std::string> automaticHoldNames(const CommandHolds& holds) {
    std::vector<std::string> names;
    for (const CommandHolds::Hold& hold : holds.list())
        if (hold.kind == CommandHolds::Kind::Automatic)
            names.push_back(hold.name);
    return names;
}

} // namespace kelo
