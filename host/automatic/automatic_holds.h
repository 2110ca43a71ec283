#pragma once

#include "awake/command_holds.h"
#include "core/answer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelo {

// Why Kelo keeps the computer awake by itself, each a rule the person turns on.
enum class AutomaticReason { Media, FullScreen };

// The hold's name, which says why: "media playing", "full-screen window".
const char* automaticHoldName(AutomaticReason reason);
std::optional<AutomaticReason> automaticReasonFrom(const std::string& text);

// Ids of the automatic holds in CommandHolds: far above those the bus callers count up from.
inline constexpr std::uint64_t kAutomaticHoldIdBase = std::uint64_t{1} << 63;

// Takes (held) or gives back (not held) the automatic hold for `reason`, of the system and the
// display, in `holds` beside the commands'; taking one already held and giving back one not
// held change nothing. May wait on the power services: call it off the GUI thread, as the
// commands' holds are.
std::optional<AwakeError> setAutomaticHold(CommandHolds& holds, AutomaticReason reason, bool held);

// The automatic holds in `holds`, by name, in the order they were taken.
std::vector<std::string> automaticHoldNames(const CommandHolds& holds);

} // namespace kelo
