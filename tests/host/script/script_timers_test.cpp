#include "script_engine_fixture.h"

namespace kelo {
namespace {

using ScriptTimersTest = ScriptEngineTest;

TEST_F(ScriptTimersTest, FireByDelayThenByOrderOfSettingAndNeverInsideTheCall) {
    run(R"js(
        var log = [];
        var ids = [
            setTimeout(function () { log.push('30ms'); }, 30),
            setTimeout(function () { log.push('first 0ms'); }, 0),
            setTimeout(function () { log.push('10ms'); }, 10),
            setTimeout(function () { log.push('second 0ms'); }),
            setTimeout(function () { log.push('negative'); }, -5)
        ];
        log.push('after setting');
    )js");
    ASSERT_TRUE(spinUntilScript("log.length === 6"));
    EXPECT_EQ(json("log"),
              R"(["after setting","first 0ms","second 0ms","negative","10ms","30ms"])");
    EXPECT_EQ(json("ids.every(function (id, i) { return id > 0 && id === Math.floor(id) && "
                   "ids.indexOf(id) === i; })"),
              "true");
    EXPECT_EQ(engine_->timers().pending(), 0u);
}

TEST_F(ScriptTimersTest, ExtraArgumentsReachTheCallback) {
    run(R"js(
        var got = [];
        setTimeout(function () { got.push(Array.prototype.slice.call(arguments)); }, 0,
                   1, 'two', { three: 3 }, null);
        var ticks = 0;
        var interval = setInterval(function (a, b) {
            got.push([a, b]);
            if (++ticks === 2) clearInterval(interval);
        }, 1, 'x', 'y');
    )js");
    ASSERT_TRUE(spinUntilScript("got.length === 3"));
    EXPECT_EQ(json("got"), R"([[1,"two",{"three":3},null],["x","y"],["x","y"]])");
}

TEST_F(ScriptTimersTest, ClearingStopsTimersAndUnknownIdsAreHarmless) {
    run(R"js(
        var log = [];
        var cancelled = setTimeout(function () { log.push('cancelled timeout'); }, 5);
        clearTimeout(cancelled);
        clearTimeout(cancelled);
        // Timeouts and intervals share their ids, as in browsers.
        var crossCleared = setInterval(function () { log.push('interval cleared as timeout'); }, 5);
        clearTimeout(crossCleared);
        var runs = 0;
        var fired = setTimeout(function () { log.push('fired'); }, 0);
        var selfCleared = setInterval(function () {
            log.push('interval ' + (++runs));
            if (runs < 3)
                return;
            clearInterval(selfCleared);
            // Set only now, so that a loaded machine cannot put it before the interval's runs.
            setTimeout(function () {
                clearTimeout(fired);
                log.push('done');
            }, 10);
        }, 2);
        [0, -1, 1.5, 999999, 'x', undefined, null, {}, NaN].forEach(function (id) {
            clearTimeout(id);
            clearInterval(id);
        });
    )js");
    ASSERT_TRUE(spinUntilScript("log.indexOf('done') >= 0"));
    EXPECT_EQ(json("log"), R"(["fired","interval 1","interval 2","interval 3","done"])");
    EXPECT_EQ(engine_->timers().pending(), 0u);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScriptTimersTest, AThrowingCallbackIsReportedWithItsLineAndTheOthersRun) {
    run(R"js(
        var log = [];
        setTimeout(function () { log.push('before'); }, 0);
        setTimeout(function () {
            null.boom;
        }, 0);
        var throws = 0;
        var interval = setInterval(function () {
            if (++throws === 3) clearInterval(interval);
            throw 'plain text';
        }, 1);
        setTimeout(function () { log.push('after'); }, 20);
    )js");
    ASSERT_TRUE(spinUntilScript("log.length === 2 && throws === 3"));
    EXPECT_EQ(json("log"), R"(["before","after"])");
    ASSERT_EQ(errors_.size(), 4) << errors_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errors_[0], "fixture.js:5: TypeError: Cannot read property 'boom' of null "
                          "(in a setTimeout callback)");
    EXPECT_EQ(errors_[1], "uncaught exception: plain text (in a setInterval callback)");
}

TEST_F(ScriptTimersTest, TimersEndWithTheEngine) {
    run(R"js(
        setInterval(function () { __keloHost.call('tick', '{}', function () {}); }, 1);
        setTimeout(function () { __keloHost.call('late', '{}', function () {}); }, 5);
    )js");
    ASSERT_TRUE(spinUntil([&] { return calls_.size() >= 2; }));
    engine_.reset();
    const std::size_t before = calls_.size();
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(calls_.size(), before);
}

} // namespace
} // namespace kelo
