/*
 * Feeds small JavaScript sources to the controller engine and checks three outlets: the boolean
 * that run() returns, the JSON or error text that evaluateJson() returns, and the reports
 * collected in errors_. Script globals carry the state between steps, so a test sets them in one
 * run and reads them back with json() after callbacks or failures. Tests with their own time limit
 * assign limit_ before start(), then turn the event loop through spinUntilScript() until a script
 * expression holds. The last test builds an engine without the fixture and captures stderr
 * instead.
 */
#include "script_engine_fixture.h"

namespace kelo {
namespace {

using ControllerEngineTest = ScriptEngineTest;

TEST_F(ControllerEngineTest, ScriptsThatDoNotParseOrThrowAreReportedWithTheirLine) {
    struct Case {
        const char* source;
        const char* report; // empty: runs
    };
    const Case cases[] = {
        {"var a = 1;\n\nasync function later() {}\n", "fixture.js:3: SyntaxError: "},
        {"var a = {};\nvar b = { ...a };\n", "fixture.js:2: SyntaxError: "},
        {"class A {\n  field = 1;\n}\n", "fixture.js:2: SyntaxError: "},
        {"var ok = 1;\nthrow new TypeError('bad start');\n", "fixture.js:2: TypeError: bad start"},
        {"function f() {\n  return missing + 1;\n}\nf();\n",
         "fixture.js:2: ReferenceError: missing is not defined"},
        {"\n\n\nthrow 'text';\n", "fixture.js:4: uncaught exception: text"},
        {"let x = 2 ** 3;\nclass B {}\nconst y = x?.toString() ?? '';\n", ""},
        // An Error as the script's last value is no failure.
        {"new Error('only a value');\n", ""},
    };
    for (const Case& c : cases) {
        // errors_ outlives a loop pass, so without this the size check below would count reports
        // of earlier cases.
        errors_.clear();
        const bool ran = engine_->run(QString::fromUtf8(c.source), QStringLiteral("fixture.js"));
        if (*c.report == '\0') {
            EXPECT_TRUE(ran) << c.source << errors_.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(errors_.isEmpty()) << c.source;
            continue;
        }
        EXPECT_FALSE(ran) << c.source;
        // An assertion rather than an expectation, because errors_[0] is read next and needs an
        // element.
        ASSERT_EQ(errors_.size(), 1) << c.source;
        // Only the start is compared; the engine's own wording after "SyntaxError: " is left open.
        EXPECT_TRUE(errors_[0].startsWith(QString::fromUtf8(c.report)))
            << c.source << "reported: " << errors_[0].toStdString();
    }
    // The engine goes on after a failed script.
    run("var later = 'still running';");
    EXPECT_EQ(json("later"), R"("still running")");
}

TEST_F(ControllerEngineTest, GlobalsTheBundleExpectsAreThere) {
    EXPECT_EQ(json("globalThis === this && globalThis.Math === Math"), "true");
    // Functions have no JSON form, so their typeof names are compared instead.
    EXPECT_EQ(json("['log', 'warn', 'error', 'info', 'debug'].map(function (n) { return typeof "
                   "console[n]; })"),
              R"(["function","function","function","function","function"])");
    EXPECT_EQ(json("[setTimeout, clearTimeout, setInterval, clearInterval, __keloHost.call, "
                   "__keloHost.onEvent].every(function (f) { return typeof f === 'function'; })"),
              "true");
    // Only the two functions: the objects behind them stay out of reach.
    EXPECT_EQ(json("Object.keys(__keloHost).sort()"), R"(["call","onEvent"])");
    // The global is set in one run and read by a separate evaluation, which shows that both work
    // on the same global object.
    run("globalThis.keloServices = { caffeinate: { status: { value: { running: true } } } };");
    EXPECT_EQ(json("keloServices.caffeinate.status.value"), R"({"running":true})");
}

// The result is a variant: QString holds JSON, std::string holds the reason there is none. Which
// alternative is present is the success flag.
TEST_F(ControllerEngineTest, EvaluateJsonAnswersJsonOrWhyNot) {
    run("var cycle = {}; cycle.self = cycle; var state = { n: 1.5, list: [true, null, 'x'] };");
    struct Case {
        const char* expression;
        const char* json;  // empty: an error
        const char* error; // what the error says
    };
    // undefined and functions are errors since JSON cannot express them, whereas null is a proper
    // value. The cycle evaluates without trouble and fails only when it is turned into JSON.
    const Case cases[] = {
        {"state", R"({"n":1.5,"list":[true,null,"x"]})", ""},
        {"1 + 1", "2", ""},
        {"'text'", R"("text")", ""},
        {"null", "null", ""},
        {"state.missing", "", "undefined"},
        {"(function () {})", "", "function"},
        {"notDefined.value", "", "ReferenceError"},
        {"cycle", "", "TypeError"},
        {"1 +", "", "SyntaxError"},
        {"(function () { throw 'nope'; })()", "", "nope"},
    };
    for (const Case& c : cases) {
        const auto value = engine_->evaluateJson(QString::fromUtf8(c.expression));
        // JSON text is never empty, so an empty string can mark the error cases.
        if (*c.json != '\0') {
            ASSERT_TRUE(std::holds_alternative<QString>(value)) << c.expression;
            EXPECT_EQ(std::get<QString>(value), QString::fromUtf8(c.json)) << c.expression;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(value)) << c.expression;
        EXPECT_NE(std::get<std::string>(value).find(c.error), std::string::npos)
            << c.expression << ": " << std::get<std::string>(value);
    }
    EXPECT_TRUE(errors_.isEmpty()) << "evaluating reports nothing";
}

TEST_F(ControllerEngineTest, AScriptThatDoesNotComeBackIsStoppedAndTheEngineGoesOn) {
    // The limit must be set before start() for the engine to run with it; the report checked below
    // repeats the 200.
    limit_ = std::chrono::milliseconds(200);
    start();
    // The first timer callback loops, catches the interruption and loops again. The second can
    // raise ticks to 1 only once the first has really been ended.
    run("var ticks = 0; var events = [];\n"
        "__keloHost.onEvent(function (name) {\n"
        "  events.push(name);\n"
        "  if (name === 'endless') for (;;) {}\n"
        "});\n"
        "setTimeout(function () { try { for (;;) {} } catch (e) { for (;;) {} } }, 0);\n"
        "setTimeout(function () { ticks += 1; }, 0);\n");
    // A timer callback, even one that tries to go on where it catches the interruption.
    ASSERT_TRUE(spinUntilScript("ticks === 1"))
        << json("ticks").toStdString() << errors_.join(QLatin1Char('\n')).toStdString();
    // One report for the whole callback, although it looped in both the try and the catch block.
    ASSERT_EQ(errors_.size(), 1) << errors_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errors_[0],
              "a script ran longer than 200 ms and was stopped (in a setTimeout callback)");

    // An event receiver; the next event reaches the same receiver.
    engine_->host().deliverEvent(QStringLiteral("endless"), QStringLiteral("null"));
    engine_->host().deliverEvent(QStringLiteral("after"), QStringLiteral("null"));
    ASSERT_TRUE(spinUntilScript("events.join() === 'endless,after'"));
    ASSERT_EQ(errors_.size(), 2);
    EXPECT_TRUE(errors_[1].endsWith("(in the receiver of event endless)"))
        << errors_[1].toStdString();

    // An evaluated expression answers why it has no value.
    const auto endless = engine_->evaluateJson(QStringLiteral("for (;;) {}"));
    ASSERT_TRUE(std::holds_alternative<std::string>(endless));
    EXPECT_NE(std::get<std::string>(endless).find("longer than 200 ms"), std::string::npos);
    // ticks is still 1 from the timer above, so 2 shows that script state survived the
    // interruptions.
    EXPECT_EQ(json("ticks + 1"), "2");

    // A script that does not come back at its start is a failed start.
    EXPECT_FALSE(engine_->run(QStringLiteral("while (true) {}"), QStringLiteral("bundle.js")));
    EXPECT_TRUE(errors_.last().endsWith("(in bundle.js)")) << errors_.last().toStdString();
    EXPECT_EQ(json("'still answering'"), R"("still answering")");
}

TEST_F(ControllerEngineTest, EachScriptCallHasItsOwnLimitHoweverOftenCallsCome) {
    // A limit wrongly kept from the short callback at about 50 ms would expire near 1050 ms, in
    // the middle of the long callback, which runs from about 700 to 1200 ms.
    limit_ = std::chrono::milliseconds(1000);
    start();
    // Short callbacks every 50 ms, then one that runs 500 ms and so past the limit of a callback
    // that began before it, but well within its own.
    run("var done = false; var shortOnes = 0;\n"
        "var every = setInterval(function () { shortOnes += 1; }, 50);\n"
        "setTimeout(function () {\n"
        "  clearInterval(every);\n"
        "  var from = Date.now(); while (Date.now() - from < 500) {}\n"
        "  done = true;\n"
        "}, 700);\n");
    // done is set after the busy loop, so seeing it true means the long callback ran to its end.
    ASSERT_TRUE(spinUntilScript("done")) << errors_.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char('\n')).toStdString();
    // Roughly 13 short calls fit into 700 ms; asking for more than 3 leaves room for a slow
    // machine.
    EXPECT_GT(json("shortOnes").toInt(), 3);

    // A callback that does not come back is still stopped after such a run of short ones.
    run("var after = 0; setTimeout(function () { for (;;) {} }, 0);\n"
        "setTimeout(function () { after += 1; }, 0);\n");
    ASSERT_TRUE(spinUntilScript("after === 1"));
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].startsWith("a script ran longer than 1000 ms"))
        << errors_[0].toStdString();
}

TEST(ControllerEngineStderrTest, ConsoleAndErrorsGoToStderr) {
    // Built with an empty argument, so no test code receives the reports and they have to show up
    // on stderr.
    ControllerEngine engine({});
    ::testing::internal::CaptureStderr();
    // The failing access is on the second line, after the log call has run, so one script yields
    // both outputs.
    engine.run(QStringLiteral("console.log('from the console');\nnull.x;\n"),
               QStringLiteral("bundle.js"));
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("from the console"), std::string::npos) << written;
    EXPECT_NE(written.find("kelo: bundle.js:2: TypeError: "), std::string::npos) << written;
}

} // namespace
} // namespace kelo
