/*
 * Converts the argument of --until into a number of seconds from `now`. The length and the place
 * of the first colon decide between a bare time of day, which means its next occurrence, and a
 * full date and time, which may carry an offset. Both readers walk the text with a shared position
 * that the small helpers advance, and both yield an absolute moment or a translated failure. The
 * range check at the end applies to either form.
 */
#include "until_time.h"

#include "messages.h"

#include <limits>
#include <optional>

namespace kelo::cli {

namespace {

// Reads exactly `count` digits at `pos`; nothing when they are not all there.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t count) {
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    // The position moves only on success, so a caller can try again from the same place with
    // another count.
    pos += count;
    return value;
}

bool take(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "H:MM", "HH:MM" or with ":SS"; the hour has one or two digits only where `shortHour`.
std::variant<ClockTime, ParseFailure> readClock(std::string_view text, std::size_t& pos,
                                                bool shortHour) {
    const ParseFailure malformed{say("expected a time of day such as 17:30")};
    // For "9:30" the two-digit attempt meets the colon and fails with `pos` still 0, then the
    // one-digit attempt reads 9. Trying one digit first would split "17:30" after the 1.
    std::optional<int> hour = digits(text, pos, 2);
    if (!hour && shortHour)
        hour = digits(text, pos, 1);
    if (!hour || !take(text, pos, ':'))
        return malformed;
    const std::optional<int> minute = digits(text, pos, 2);
    if (!minute)
        return malformed;
    std::optional<int> second = 0;
    // Seconds are optional, but a second colon commits to them: "17:30:" is malformed, while
    // "17:30" keeps the 0.
    if (take(text, pos, ':') && !(second = digits(text, pos, 2)))
        return malformed;
    if (*hour > 23 || *minute > 59 || *second > 59)
        return ParseFailure{say("the time of day is out of range (00:00 to 23:59:59)")};
    return ClockTime{*hour, *minute, *second};
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(int year, int month, int day) {
    // Counts years from March, so that the leap day is the last day of a year and shifts no month
    // after it. January and February belong to the year before.
    year -= month <= 2;
    // One era is 400 years or 146097 days. Division truncates towards zero, so negative years are
    // shifted first to round down.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves day 0 to 1970-01-01. For that date the year becomes 1969, era 4, yoe 369, doy
    // 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The month indexes the table, so it has to be within 1 to 12 before this is called.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The local moment of a broken-down time, or nothing when the local time zone skips it.
std::optional<std::time_t> localMoment(int year, int month, int day, const ClockTime& clock) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = clock.hour;
    tm.tm_min = clock.minute;
    tm.tm_sec = clock.second;
    // Lets mktime() work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t moment = std::mktime(&tm);
    // mktime moves a time in a daylight-saving gap; such a wall-clock time never happens.
    if (moment == static_cast<std::time_t>(-1) || tm.tm_hour != clock.hour ||
        tm.tm_min != clock.minute || tm.tm_mday != day)
        return std::nullopt;
    return moment;
}

std::variant<std::time_t, ParseFailure> nextTimeOfDay(std::string_view text, std::time_t now) {
    std::size_t pos = 0;
    const auto clock = readClock(text, pos, true);
    if (const auto* failure = std::get_if<ParseFailure>(&clock))
        return *failure;
    if (pos != text.size())
        return ParseFailure{say("unexpected '{}' after the time", {text.substr(pos)})};
    std::tm today{};
    ::localtime_r(&now, &today);
    // Today or, once that has passed, the following days (one may skip it in a DST change).
    for (int ahead = 0; ahead < 3; ++ahead) {
        std::tm day = today;
        // May run past the end of the month, such as 32 January; mktime() below turns it into 1
        // February and updates month and year.
        day.tm_mday += ahead;
        day.tm_hour = 12; // midday: normalising the date never crosses a DST change
        day.tm_isdst = -1;
        std::mktime(&day);
        const auto moment = localMoment(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday,
                                        std::get<ClockTime>(clock));
        // Strictly later: at exactly 17:30:00, "17:30" means tomorrow.
        if (moment && *moment > now)
            return *moment;
    }
    return ParseFailure{say("that time of day does not exist in the local time zone")};
}

std::variant<std::time_t, ParseFailure> dateTime(std::string_view text) {
    const ParseFailure malformed{
        say("expected HH:MM or an ISO 8601 date and time such as 2026-12-24T08:00")};
    std::size_t pos = 0;
    const std::optional<int> year = digits(text, pos, 4);
    if (!year || !take(text, pos, '-'))
        return malformed;
    const std::optional<int> month = digits(text, pos, 2);
    if (!month || !take(text, pos, '-'))
        return malformed;
    const std::optional<int> day = digits(text, pos, 2);
    if (!day || !(take(text, pos, 'T') || take(text, pos, 't') || take(text, pos, ' ')))
        return malformed;
    // The month is tested before daysInMonth() runs; the short circuit keeps a month of 0 or 13
    // away from its table.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month))
        return ParseFailure{say("there is no such date")};
    const auto clock = readClock(text, pos, false);
    if (const auto* failure = std::get_if<ParseFailure>(&clock))
        return *failure;
    const ClockTime& time = std::get<ClockTime>(clock);

    // Without a zone the time is local. Returning here also guarantees that a character is left
    // for text[pos] below.
    if (pos == text.size()) {
        const auto moment = localMoment(*year, *month, *day, time);
        if (!moment)
            return ParseFailure{say("that time does not exist in the local time zone")};
        return *moment;
    }
    std::int64_t offsetSeconds = 0;
    if (take(text, pos, 'Z') || take(text, pos, 'z')) {
        offsetSeconds = 0;
    } else if (text[pos] == '+' || text[pos] == '-') {
        // Taken before the position moves, so the message quotes the offset with its sign.
        const std::string_view offsetText = text.substr(pos);
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        const ParseFailure badOffset{
            say("invalid offset '{}' (expected +HH:MM, +HHMM or +HH, from -23:59 to +23:59)",
                {offsetText})};
        const std::optional<int> hours = digits(text, pos, 2);
        if (!hours)
            return badOffset;
        std::optional<int> minutes = 0;
        // "+01" ends here with 0 minutes; "+0130" and "+01:30" both go on to read 30. After a
        // colon the minutes are required.
        if (pos < text.size()) {
            const bool colon = take(text, pos, ':');
            minutes = digits(text, pos, 2);
            if (!minutes && colon)
                return badOffset;
        }
        if (!minutes || pos != text.size() || *hours > 23 || *minutes > 59)
            return badOffset;
        // The sign covers hours and minutes together: "-05:30" gives -(18000 + 1800) = -19800.
        offsetSeconds = sign * (*hours * 3600 + *minutes * 60);
    } else {
        return ParseFailure{
            say("unexpected '{}' after the time (expected Z or an offset such as +01:00)",
                {text.substr(pos)})};
    }
    if (pos != text.size())
        return ParseFailure{say("unexpected '{}' after the offset", {text.substr(pos)})};
    const std::int64_t utc = daysFromCivil(*year, *month, *day) * 86400 + time.hour * 3600 +
                             time.minute * 60 + time.second;
    // The clock time was counted as if it were UTC. A zone ahead of UTC reaches it earlier, so the
    // offset is subtracted: 12:00+02:00 is 43200 - 7200 = 36000, or 10:00 UTC.
    return static_cast<std::time_t>(utc - offsetSeconds);
}

} // namespace

std::variant<std::uint32_t, ParseFailure> parseUntil(std::string_view text, std::time_t now) {
    if (text.empty())
        return ParseFailure{say("the time is empty")};
    // A date starts with four digits; a time of day has its colon within the first three.
    const bool timeOfDay = text.size() < 5 || text.substr(0, 3).find(':') != std::string_view::npos;
    const auto moment = timeOfDay ? nextTimeOfDay(text, now) : dateTime(text);
    if (const auto* failure = std::get_if<ParseFailure>(&moment))
        return *failure;
    const std::time_t until = std::get<std::time_t>(moment);
    // Matters for full dates, as the time-of-day search returns later moments only. It also keeps
    // the difference positive for the unsigned cast below.
    if (until <= now)
        return ParseFailure{say("that time is not in the future")};
    const auto seconds = static_cast<std::uint64_t>(until - now);
    // Checked in 64 bits before narrowing; a larger value would otherwise wrap round to a short
    // time.
    if (seconds > std::numeric_limits<std::uint32_t>::max())
        return ParseFailure{say("that time is too far away (at most {} seconds from now)",
                                {std::to_string(std::numeric_limits<std::uint32_t>::max())})};
    return static_cast<std::uint32_t>(seconds);
}

} // namespace kelo::cli
