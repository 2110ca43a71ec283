#pragma once

#include "cli/duration.h"

#include <ctime>

namespace kelo::cli {

// Seconds from `now` until the moment `text` names: "HH:MM" or "HH:MM:SS" is the next such time
// of day in the local time zone (tomorrow when it has passed today); an ISO 8601 date and time
// "YYYY-MM-DDTHH:MM[:SS]" is local time, or UTC with "Z", or at the offset "+HH:MM", "-HHMM",
// "+HH". Fails for a moment that is not in the future, does not exist in the local time zone,
// or is more than 32 bits of seconds away.
std::variant<std::uint32_t, ParseFailure> parseUntil(std::string_view text, std::time_t now);

} // namespace kelo::cli
