/*
 * Checks the date text made from a broken-down time with a given offset, from a Unix time in the
 * process's zone, and under locales whose own conventions must not show through.
 */
#include "awake/rfc2822.h"

#include "c_locale_test.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelo {
namespace {

// Converts calendar values to what std::tm stores: years since 1900 and months from 0, so July
// 2003 becomes 103 and 6. The weekday, with 0 for Sunday, is not computed and must match the date.
std::tm localTime(int year, int month, int day, int hour, int minute, int second, int weekday) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_wday = weekday;
    return tm;
}

TEST(Rfc2822, FormatsLocalTimeWithOffset) {
    struct Case {
        std::tm local;
        long offset;
        const char* expected;
    };
    // Offsets are seconds east of UTC: 5 * 3600 + 1800 = 19800 gives +0530, and -34200 gives
    // -0930. The day has no leading zero, while the clock fields do.
    const Case cases[] = {
        {localTime(2003, 7, 1, 10, 52, 37, 2), 7200, "Tue, 1 Jul 2003 10:52:37 +0200"},
        {localTime(2025, 3, 14, 21, 30, 0, 5), 0, "Fri, 14 Mar 2025 21:30:00 +0000"},
        {localTime(2024, 12, 31, 0, 0, 5, 2), -5 * 3600, "Tue, 31 Dec 2024 00:00:05 -0500"},
        {localTime(2024, 1, 9, 23, 59, 59, 2), 5 * 3600 + 1800, "Tue, 9 Jan 2024 23:59:59 +0530"},
        {localTime(2024, 6, 2, 8, 5, 9, 0), -(9 * 3600 + 1800), "Sun, 2 Jun 2024 08:05:09 -0930"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatRfc2822(c.local, c.offset), c.expected);
}

TEST(Rfc2822, UsesTheProcessTimeZone) {
    const char* saved = std::getenv("TZ");
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library read the changed TZ variable.
    tzset();
    // 2003-07-01 08:52:37 UTC is 10:52:37 summer time in Berlin.
    EXPECT_EQ(formatRfc2822Local(1057049557), "Tue, 1 Jul 2003 10:52:37 +0200");
    // Winter: one hour east of UTC.
    EXPECT_EQ(formatRfc2822Local(1741987800), "Fri, 14 Mar 2025 22:30:00 +0100");
    if (saved)
        setenv("TZ", saved, 1);
    else
        unsetenv("TZ");
    tzset();
}

// The page parses the start time with Date.parse: no German or French day and month names.
class Rfc2822InLocaleTest : public CLocaleTest {};

TEST_P(Rfc2822InLocaleTest, KeepsTheEnglishNames) {
    EXPECT_EQ(formatRfc2822(localTime(2003, 7, 1, 10, 52, 37, 2), 7200),
              "Tue, 1 Jul 2003 10:52:37 +0200");
}

INSTANTIATE_TEST_SUITE_P(DecimalComma, Rfc2822InLocaleTest,
                         ::testing::ValuesIn(kDecimalCommaLocales), localeTestName);

} // namespace
} // namespace kelo
