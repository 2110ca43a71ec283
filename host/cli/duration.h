#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kelo::cli {

// A reason a text is not a valid duration or time, said plainly in the message language.
struct ParseFailure {
    std::string reason;
};

// Seconds from a duration such as "45m", "1h30m", "90s", "2h" or "1d12h": numbers with units
// d, h, m, s from the largest to the smallest, each at most once; plain digits count seconds.
// More than zero and at most what fits 32 bits.
std::variant<std::uint32_t, ParseFailure> parseDuration(std::string_view text);

// "1h 30m", "45s", "2d 3h": the largest units, zero parts left out.
std::string formatDuration(std::uint64_t seconds);

} // namespace kelo::cli
