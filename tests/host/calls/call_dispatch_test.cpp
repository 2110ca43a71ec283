/*
 * Sends command names and JSON argument texts through a CallTable and checks the answers, as the
 * page's calls would meet them. The awake commands work on a real AwakeController with simulated
 * power assertions and fake timers, while two system commands are replaced by recorders. An
 * unknown name gives no answer at all, whereas a known command with bad arguments gives a
 * rejection, and the tests keep these two outcomes apart. Answers carry JSON text, so expected
 * strings include their own quotes.
 */
#include "awake/awake_calls.h"
#include "awake/awake_controller.h"
#include "awake/fake_run_timers.h"
#include "calls/system_calls.h"
#include "simulated_power_assertions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kelo {
namespace {

// The tests share one set-up: a table with the awake and system commands registered, over a
// controller that starts out idle.
class CallDispatchTest : public ::testing::Test {
protected:
    CallDispatchTest() : awake_(assertions_, std::make_unique<testing::FakeRunTimers>()) {
        addAwakeCalls(dispatcher_, awake_);
        // Only the functions filled in by systemCommands() exist. The other system commands are
        // still registered by name but have nothing behind them, which the test with "theme"
        // relies on.
        addSystemCalls(dispatcher_, systemCommands());
    }

    SystemCommands systemCommands() {
        SystemCommands commands;
        // Records what arrived after argument checking and answers with a fixed JSON text. It
        // writes to the fixture through this, so it may run only while the fixture lives.
        commands.areAppsRunning = [this](const std::vector<std::string>& apps) {
            lastApps_ = apps;
            return Answer::resolve("false");
        };
        commands.icnsToPngBase64 = [this](const std::string& path) {
            lastIcns_ = path;
            return Answer::resolve("\"AAAA\"");
        };
        return commands;
    }

    // For names that must be known. A missing answer fails the test but does not stop it, so an
    // empty Answer is returned to let the caller go on.
    Answer call(std::string_view name, std::string_view args) {
        auto answer = dispatcher_.dispatch(name, args);
        EXPECT_TRUE(answer.has_value()) << name;
        return answer.value_or(Answer{});
    }

    // Gives the message as plain text. A rejection that is a JSON string is decoded first, so
    // quotes and escapes do not get in the way of searching. Any other JSON is returned as it
    // stands.
    static std::string rejectionText(const Answer& answer) {
        EXPECT_FALSE(answer.ok) << answer.json;
        const auto value = nlohmann::json::parse(answer.json);
        return value.is_string() ? value.get<std::string>() : answer.json;
    }

    // Declared before awake_, which is constructed with it. Members are destroyed in reverse
    // order, so it also outlives the controller.
    SimulatedPowerAssertions assertions_;
    AwakeController awake_;
    CallTable dispatcher_;
    std::vector<std::string> lastApps_;
    std::string lastIcns_;
};

TEST_F(CallDispatchTest, StartArgumentsAreCheckedBeforeAnythingRuns) {
    struct Case {
        const char* args;
        const char* namedArgument;
    };
    // Covers missing, null and wrongly typed values, then numbers that are negative, fractional or
    // too large. 4294967296 is 2^32, one more than an unsigned 32-bit number holds, and
    // 18446744073709551616 is 2^64, beyond even 64 bits. Neither 1 nor "true" passes as a boolean,
    // and true does not pass as a number.
    const Case rejected[] = {
        {R"({})", "keepDisplayOn"},
        {R"({"keepDisplayOn":null})", "keepDisplayOn"},
        {R"({"keepDisplayOn":"true"})", "keepDisplayOn"},
        {R"({"keepDisplayOn":1})", "keepDisplayOn"},
        {R"({"duration":-1,"keepDisplayOn":true})", "duration"},
        {R"({"duration":1.5,"keepDisplayOn":true})", "duration"},
        {R"({"duration":4294967296,"keepDisplayOn":true})", "duration"},
        {R"({"duration":1e300,"keepDisplayOn":true})", "duration"},
        {R"({"duration":18446744073709551616,"keepDisplayOn":true})", "duration"},
        {R"({"duration":"60","keepDisplayOn":true})", "duration"},
        {R"({"duration":[60],"keepDisplayOn":true})", "duration"},
        {R"({"duration":true,"keepDisplayOn":true})", "duration"},
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.args);
        const std::string text = rejectionText(call("start_caffeinate", c.args));
        // The message must name both the argument and the command in backquotes, so that it tells
        // the caller which value to correct.
        EXPECT_NE(text.find(std::string("`") + c.namedArgument + "`"), std::string::npos) << text;
        EXPECT_NE(text.find("`start_caffeinate`"), std::string::npos) << text;
    }
    // No power assertion may have been asked for, not even one that was given back before the
    // rejection.
    EXPECT_EQ(assertions_.createCalls(), 0);
}

TEST_F(CallDispatchTest, StartAcceptsEveryWellFormedDuration) {
    struct Case {
        const char* args;
        const char* duration; // as it appears in the status
    };
    // A missing duration and null both show as null, while 0 stays 0. 3600.0 and 3.6e3 are doubles
    // in JSON but whole numbers, so the status shows 3600. The last row has the largest allowed
    // value, 2^32 - 1, and an extra argument that is ignored.
    const Case accepted[] = {
        {R"({"keepDisplayOn":false})", "null"},
        {R"({"duration":null,"keepDisplayOn":false})", "null"},
        {R"({"duration":0,"keepDisplayOn":false})", "0"},
        {R"({"duration":3600.0,"keepDisplayOn":true})", "3600"},
        {R"({"duration":3.6e3,"keepDisplayOn":true})", "3600"},
        {R"({"duration":4294967295,"keepDisplayOn":true,"extra":{"a":[1,2]}})", "4294967295"},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.args);
        const Answer answer = call("start_caffeinate", c.args);
        ASSERT_TRUE(answer.ok) << answer.json;
        const auto status = nlohmann::json::parse(answer.json);
        EXPECT_EQ(status["duration"].dump(), c.duration);
        // Ends the run before the next row, since a start during a run is rejected as
        // "AlreadyRunning".
        EXPECT_TRUE(call("stop_caffeinate", "{}").ok);
    }
}

TEST_F(CallDispatchTest, AwakeCommandsAnswerWithTheirJsonForms) {
    EXPECT_EQ(call("check_caffeinate_status", "{}"),
              Answer::resolve(R"({"running":false,"pid":null,"duration":null,"starttime":null})"));
    // Stopping while idle is a rejection, not a silent success. The steps in this test build on
    // each other: idle, started, refused a second start, stopped.
    EXPECT_EQ(call("stop_caffeinate", ""), Answer::reject(R"("NotRunning")"));
    EXPECT_TRUE(call("start_caffeinate", R"({"keepDisplayOn":true})").ok);
    EXPECT_EQ(call("start_caffeinate", R"({"keepDisplayOn":true})"),
              Answer::reject(R"("AlreadyRunning")"));
    EXPECT_EQ(call("stop_caffeinate", "{}"), Answer::resolve("null"));
}

TEST_F(CallDispatchTest, NamesMatchExactly) {
    for (const char* name : {"Start_caffeinate", "start_caffeinate ", "start-caffeinate", "",
                             "themes", "THEME", "plugin:store|load"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(dispatcher_.dispatch(name, "{}").has_value());
    }
    // The length of 6 takes in the NUL after "theme". Without it the view would end at the NUL and
    // name the known command, so this shows that names are compared by length and not as C
    // strings.
    EXPECT_FALSE(dispatcher_.dispatch(std::string_view("theme\0", 6), "{}").has_value());
}

TEST_F(CallDispatchTest, TextArgumentsReachTheirCommandsUnchanged) {
    EXPECT_TRUE(
        call("are_apps_running", R"({"apps":["/Applications/A.app","/x/B.app"],"other":1})").ok);
    EXPECT_EQ(lastApps_, (std::vector<std::string>{"/Applications/A.app", "/x/B.app"}));
    EXPECT_TRUE(call("icns_to_png_base64", R"({"icns":"/a/\u00e9.icns"})").ok);
    EXPECT_EQ(lastIcns_, "/a/\xc3\xa9.icns");

    struct Case {
        const char* name;
        const char* args;
        const char* argument;
    };
    // One wrong element spoils the whole list: ["/A.app",3] is rejected and not shortened to the
    // valid entry.
    const Case rejected[] = {
        {"are_apps_running", R"({})", "apps"},
        {"are_apps_running", R"({"apps":null})", "apps"},
        {"are_apps_running", R"({"apps":"/A.app"})", "apps"},
        {"are_apps_running", R"({"apps":["/A.app",3]})", "apps"},
        {"are_apps_running", R"({"apps":[null]})", "apps"},
        {"icns_to_png_base64", R"({})", "icns"},
        {"icns_to_png_base64", R"({"icns":42})", "icns"},
        {"icns_to_png_base64", R"({"icns":["/a.icns"]})", "icns"},
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.args);
        const std::string text = rejectionText(call(c.name, c.args));
        EXPECT_NE(text.find(std::string("`") + c.argument + "`"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("`") + c.name + "`"), std::string::npos) << text;
    }
}

TEST_F(CallDispatchTest, CommandsOfAbsentServicesAnswerUnavailable) {
    // The name is known, so call() gets an answer, but no function was set for it. That has to end
    // in a rejection naming the command and not in a call to an empty function.
    const std::string text = rejectionText(call("theme", "{}"));
    EXPECT_NE(text.find("theme"), std::string::npos);
}

// Whatever arrives as the argument text, every known command answers and nothing crashes.
TEST_F(CallDispatchTest, MalformedArgumentTextsAlwaysGetAnAnswer) {
    // Nesting this deep could exhaust the stack of a parser or a destructor that calls itself for
    // each level.
    const std::string deepArrays = std::string(100000, '[') + std::string(100000, ']');
    // Here the nesting sits in an extra member of an otherwise valid start call, so the text is
    // complete JSON and can get past the parser to the argument checks.
    const std::string deepObject = [] {
        std::string s;
        for (int i = 0; i < 5000; ++i)
            s += "{\"a\":";
        s += "1";
        s += std::string(5000, '}');
        return R"({"keepDisplayOn":true,"x":)" + s + "}";
    }();
    // A valid argument of 1 MiB (1 << 20 characters), to show that size alone does no harm.
    const std::string bigString = R"({"icns":")" + std::string(1 << 20, 'a') + R"("})";
    const std::string inputs[] = {"null",
                                  "[]",
                                  "[1,2]",
                                  "42",
                                  "\"text\"",
                                  "true",
                                  "{",
                                  "}",
                                  "{\"keepDisplayOn\":}",
                                  "{\"keepDisplayOn\":true",
                                  "{'keepDisplayOn':true}",
                                  "\xff\xfe",
                                  "{\"a\":\"\xc3\x28\"}",
                                  "{\"keepDisplayOn\":true}{}",
                                  "{\"keepDisplayOn\":tru}",
                                  deepArrays,
                                  deepObject,
                                  bigString,
                                  "{\"duration\":1e99999,\"keepDisplayOn\":true}",
                                  "{\"apps\":[[[[[[]]]]]]}",
                                  std::string("{\"icns\":\"a\0b\"}", 15),
                                  "  \n\t "};
    const char* names[] = {"start_caffeinate",
                           "stop_caffeinate",
                           "check_caffeinate_status",
                           "get_installed_and_running",
                           "are_apps_running",
                           "icns_to_png_base64",
                           "theme",
                           "get_build_number",
                           "open_website"};
    for (const char* name : names) {
        for (const std::string& input : inputs) {
            // Success or rejection is left open, because it depends on the command and on earlier
            // inputs: after one start succeeds, the next is refused for another reason. Only the
            // presence and the form of the answer count.
            const auto answer = dispatcher_.dispatch(name, input);
            ASSERT_TRUE(answer.has_value());
            // Every answer is well-formed JSON.
            EXPECT_FALSE(nlohmann::json::parse(answer->json, nullptr, false).is_discarded());
        }
    }
    // Some inputs are valid start calls and nothing above looks at their outcome, so a run could
    // still be going at this point.
    awake_.reset();
}

} // namespace
} // namespace kelo
