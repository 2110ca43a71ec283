/*
 * Turns duration text into seconds and seconds into text, both driven by one table of units.
 * Parsing goes through the text once, a number and its unit at a time, and returns a total from 1
 * to 4294967295 or the first problem met. Formatting puts spaces between the parts, which parsing
 * refuses, so its output is for reading and not for parsing again.
 */
#include "duration.h"

#include "messages.h"

#include <array>
#include <limits>

namespace kelo::cli {

namespace {
struct Unit {
    char letter;
    std::uint64_t seconds;
};
// The order matters: parsing compares positions in this table, and formatting divides by the
// largest unit first.
constexpr std::array<Unit, 4> kUnits{{{'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}}};
constexpr std::uint64_t kMaxSeconds = std::numeric_limits<std::uint32_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::variant<std::uint32_t, ParseFailure> parseDuration(std::string_view text) {
    if (text.empty())
        return ParseFailure{say("the duration is empty")};
    if (text.front() == '-')
        return ParseFailure{say("a duration cannot be negative")};
    const ParseFailure tooLong{say("the duration is too long (at most {} seconds, about 136 years)",
                                   {std::to_string(kMaxSeconds)})};
    std::uint64_t total = 0;
    std::size_t nextUnit = 0; // units only go from larger to smaller
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ')
            return ParseFailure{say("write the duration without spaces, such as 1h30m")};
        if (!isDigit(text[i]))
            return ParseFailure{say("expected a number at '{}'", {text.substr(i)})};
        std::uint64_t number = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
            // Checked after every digit, so the next multiplication by ten starts below 2^32 and
            // cannot overflow 64 bits, however many digits follow.
            if (number > kMaxSeconds)
                return tooLong;
        }
        // A number that ends the text counts seconds only if no unit came before: "90" is
        // accepted, "1h30" is not.
        std::uint64_t unitSeconds = 1;
        if (i < text.size()) {
            if (text[i] == ' ')
                return ParseFailure{say("write the duration without spaces, such as 1h30m")};
            const char letter = lower(text[i]);
            std::size_t u = 0;
            while (u < kUnits.size() && kUnits[u].letter != letter)
                ++u;
            if (u == kUnits.size())
                return ParseFailure{
                    say("unknown unit '{}' (use d, h, m or s)", {text.substr(i, 1)})};
            // In "1h30m" the h at position 1 sets nextUnit to 2, which m meets; in "1h2h" the
            // second h falls below it.
            if (u < nextUnit)
                return ParseFailure{say("units go from the largest to the smallest (d, h, m, s), "
                                        "each at most once")};
            nextUnit = u + 1;
            unitSeconds = kUnits[u].seconds;
            ++i;
        } else if (nextUnit != 0) {
            return ParseFailure{say("the last number has no unit (d, h, m or s)")};
        }
        total += number * unitSeconds; // each term is below 2^32 * 86400: no overflow
        if (total > kMaxSeconds)
            return tooLong;
    }
    if (total == 0)
        return ParseFailure{say("the duration must be longer than zero")};
    return static_cast<std::uint32_t>(total);
}

std::string formatDuration(std::uint64_t seconds) {
    if (seconds == 0)
        return "0s";
    std::string out;
    for (const Unit& unit : kUnits) {
        const std::uint64_t count = seconds / unit.seconds;
        // The remainder passes to the next unit: 5400 gives no days, 1h with 1800 left, then 30m,
        // so "1h 30m".
        seconds %= unit.seconds;
        if (count == 0)
            continue;
        if (!out.empty())
            out += ' ';
        out += std::to_string(count) + unit.letter;
    }
    return out;
}

} // namespace kelo::cli
