#include "calls/call_arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace kelo {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// JavaScript sends whole numbers as doubles, which cannot hold every 64-bit bound: a number
// just past a bound may round onto it, and 2^63 - 1 rounds to 2^63, which no int64 holds.
TEST(CallArgumentsTest, WholeNumbersStayWithinBoundsThatDoublesCannotHold) {
    struct Case {
        const char* args;
        std::int64_t min;
        std::int64_t max;
        std::optional<std::int64_t> expected; // nullopt: rejected
    };
    const Case cases[] = {
        {R"({"n":9223372036854775807.0})", kMin, kMax, std::nullopt},
        {R"({"n":9.3e18})", kMin, kMax, std::nullopt},
        {R"({"n":9223372036854775807})", kMin, kMax, kMax},
        {R"({"n":9223372036854775808})", kMin, kMax, std::nullopt},
        {R"({"n":-9223372036854775808.0})", kMin, kMax, kMin},
        {R"({"n":-9223372036854775808})", kMin, kMax, kMin},
        {R"({"n":9007199254740996.0})", 0, 9007199254740995, std::nullopt},
        {R"({"n":9007199254740994.0})", 0, 9007199254740995, 9007199254740994},
        {R"({"n":-9007199254740996.0})", -9007199254740995, 0, std::nullopt},
        {R"({"n":3.0})", 0, 10, 3},
        {R"({"n":2.5})", 0, 10, std::nullopt},
        {R"({"n":-1})", 0, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CallArguments args("app.exit", c.args);
        if (c.expected)
            EXPECT_EQ(args.requiredInt("n", c.min, c.max), *c.expected);
        else
            EXPECT_THROW(args.requiredInt("n", c.min, c.max), ArgumentError);
    }
}

} // namespace
} // namespace kelo
