/*
 * Checks the reading and writing of durations and the reading of "until" times as seconds from
 * now. Both parsers return either a number of seconds or a failure with a reason, which outcome()
 * turns into one string so that a single table can hold good and bad input. The times are measured
 * from the fixed moment kNow, and FixedTimeZone sets the zone in which local times are read.
 */
#include "cli/duration.h"
#include "cli/until_time.h"
#include "fixed_time_zone.h"

#include <gtest/gtest.h>

namespace kelo::cli {
namespace {

using testing::FixedTimeZone;
using testing::kNow;

// Seconds, or the failure's reason.
std::string outcome(const std::variant<std::uint32_t, ParseFailure>& result) {
    // The "error: " prefix keeps a failure from being mistaken for a number.
    if (const auto* failure = std::get_if<ParseFailure>(&result))
        return "error: " + failure->reason;
    return std::to_string(std::get<std::uint32_t>(result));
}

TEST(Duration, ReadsNumbersWithUnitsOrPlainSeconds) {
    // The limit is the largest unsigned 32-bit number, 4294967295. 49710 days are 4294944000
    // seconds, which leaves 23295, or 6h28m15s, so 49710d6h28m16s is one second too long. The
    // value with many digits must be refused as too long and not wrap around to a small number. A
    // bare number counts as seconds only when it stands alone: "90" is valid, "1h30" is not.
    const std::pair<const char*, const char*> cases[] = {
        {"45m", "2700"},
        {"1h30m", "5400"},
        {"90s", "90"},
        {"2h", "7200"},
        {"90", "90"},
        {"1d2h3m4s", "93784"},
        {"1H30M", "5400"},
        {"007m", "420"},
        {"4294967295", "4294967295"},
        {"49710d", "4294944000"},
        {"4294967296", "error: the duration is too long (at most 4294967295 seconds, about 136 "
                       "years)"},
        {"49711d", "error: the duration is too long (at most 4294967295 seconds, about 136 years)"},
        {"49710d6h28m16s",
         "error: the duration is too long (at most 4294967295 seconds, about 136 years)"},
        {"99999999999999999999999h",
         "error: the duration is too long (at most 4294967295 seconds, about 136 years)"},
        {"0", "error: the duration must be longer than zero"},
        {"0h0m", "error: the duration must be longer than zero"},
        {"-5m", "error: a duration cannot be negative"},
        {"", "error: the duration is empty"},
        {"5x", "error: unknown unit 'x' (use d, h, m or s)"},
        {"1.5h", "error: unknown unit '.' (use d, h, m or s)"},
        {"m5", "error: expected a number at 'm5'"},
        {"1h 30m", "error: write the duration without spaces, such as 1h30m"},
        {"1 h", "error: write the duration without spaces, such as 1h30m"},
        {"30m1h", "error: units go from the largest to the smallest (d, h, m, s), each at most "
                  "once"},
        {"1h1h", "error: units go from the largest to the smallest (d, h, m, s), each at most "
                 "once"},
        {"1h30", "error: the last number has no unit (d, h, m or s)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(outcome(parseDuration(text)), expected) << text;
}

TEST(Duration, FormatsWithTheLargestUnits) {
    // Zero can be written although parseDuration refuses it. Units that are zero are left out
    // otherwise, so 86400 is just "1d". The spaces make the text easier to read, but parseDuration
    // does not accept them.
    EXPECT_EQ(formatDuration(0), "0s");
    EXPECT_EQ(formatDuration(5400), "1h 30m");
    EXPECT_EQ(formatDuration(93784), "1d 2h 3m 4s");
    EXPECT_EQ(formatDuration(86400), "1d");
}

TEST(UntilTime, CountsSecondsToTheNamedMomentInTheLocalTimeZone) {
    FixedTimeZone zone;
    // At kNow it is 12:00:00 on 28 March 2026 in a zone one hour ahead of UTC, and the clocks go
    // forward that night. So 12:00, which is not later than now, means tomorrow, 23 hours or 82800
    // seconds away. 02:30 is skipped on the 29th and falls on the 30th: 38.5 hours less the lost
    // one, 135000 seconds. Given as a full date, that skipped 02:30 is an error, since no other
    // day can stand in for it. An offset is subtracted to get UTC: 13:00-0130 is 14:30 UTC, 12600
    // seconds after 11:00.
    const std::pair<const char*, const char*> cases[] = {
        // The next such time of day: later today, else tomorrow (23 h away across the change).
        {"17:30", "19800"},
        {"12:00:30", "30"},
        {"12:00", "82800"},
        {"9:05", "72300"},
        // 02:30 does not happen tomorrow: the day after.
        {"02:30", "135000"},
        {"00:00", "43200"},
        // ISO 8601: local time, UTC, or a given offset.
        {"2026-03-28T13:00", "3600"},
        {"2026-03-28 13:00", "3600"},
        {"2026-03-28T13:00:01", "3601"},
        {"2026-03-29T12:00", "82800"},
        {"2026-03-28T13:00Z", "7200"},
        {"2026-03-28T13:00+01:00", "3600"},
        {"2026-03-28T13:00-0130", "12600"},
        {"2026-03-29T11:00+23:59", "60"},
        {"2026-12-24T08:00+01:00", "23400000"},
        {"2160-01-01T00:00Z", "4221118800"},
        // Failures.
        {"2026-03-28T13:00+02", "error: that time is not in the future"},
        {"2026-03-28T11:59", "error: that time is not in the future"},
        {"2024-02-29T00:00Z", "error: that time is not in the future"},
        {"2200-01-01T00:00Z",
         "error: that time is too far away (at most 4294967295 seconds from now)"},
        {"2026-03-29T02:30", "error: that time does not exist in the local time zone"},
        {"2027-02-29T08:00", "error: there is no such date"},
        {"2026-13-01T08:00", "error: there is no such date"},
        {"2026-12-24T08:00+25:00", "error: invalid offset '+25:00' (expected +HH:MM, +HHMM or "
                                   "+HH, from -23:59 to +23:59)"},
        {"2026-12-24T08:00+01:60", "error: invalid offset '+01:60' (expected +HH:MM, +HHMM or "
                                   "+HH, from -23:59 to +23:59)"},
        {"2026-12-24T08:00+1", "error: invalid offset '+1' (expected +HH:MM, +HHMM or +HH, "
                               "from -23:59 to +23:59)"},
        {"2026-12-24T08:00+01:", "error: invalid offset '+01:' (expected +HH:MM, +HHMM or +HH, "
                                 "from -23:59 to +23:59)"},
        {"2026-12-24T08:00 CET", "error: unexpected ' CET' after the time (expected Z or an "
                                 "offset such as +01:00)"},
        {"2026-12-24T08:00Zulu", "error: unexpected 'ulu' after the offset"},
        {"2026-12-24T8:00", "error: expected a time of day such as 17:30"},
        {"2026-12-24", "error: expected HH:MM or an ISO 8601 date and time such as "
                       "2026-12-24T08:00"},
        {"tomorrow", "error: expected HH:MM or an ISO 8601 date and time such as "
                     "2026-12-24T08:00"},
        {"25:00", "error: the time of day is out of range (00:00 to 23:59:59)"},
        {"17:60", "error: the time of day is out of range (00:00 to 23:59:59)"},
        {"17:3", "error: expected a time of day such as 17:30"},
        {"17:30pm", "error: unexpected 'pm' after the time"},
        {"", "error: the time is empty"},
    };
    // Both outcomes are compared as text, so a wrong number and an unexpected error are both
    // readable when a row fails.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(outcome(parseUntil(text, kNow)), expected) << text;
}

TEST(UntilTime, FollowsTheTimeZoneOfTheProcess) {
    // The same kNow is 11:00 in UTC, so 17:30 is 6.5 hours away, 23400 seconds instead of 19800. A
    // date and time without an offset moves in the same way: 13:00 is now two hours away, not one.
    FixedTimeZone utc("UTC0");
    EXPECT_EQ(outcome(parseUntil("17:30", kNow)), "23400");
    EXPECT_EQ(outcome(parseUntil("2026-03-28T13:00", kNow)), "7200");
}

} // namespace
} // namespace kelo::cli
