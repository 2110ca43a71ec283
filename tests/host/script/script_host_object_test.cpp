#include "script_engine_fixture.h"

#include <QPromise>
#include <QThread>

#include <memory>
#include <thread>

namespace kelo {
namespace {

using ScriptHostObjectTest = ScriptEngineTest;

TEST_F(ScriptHostObjectTest, AReadyAnswerStillArrivesLaterFromTheEventLoop) {
    answer_ = [](const QString&, const QString& argsJson) {
        return QtFuture::makeReadyFuture(QStringLiteral("{\"ok\":true,\"value\":") + argsJson +
                                         QLatin1Char('}'));
    };
    run(R"js(
        var got = [];
        __keloHost.call('menu.create', '{"items":[1]}', function (envelope) { got.push(envelope); });
        var inside = got.length;
    )js");
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].name, "menu.create");
    EXPECT_EQ(calls_[0].argsJson, R"({"items":[1]})");
    EXPECT_EQ(json("inside"), "0");
    EXPECT_EQ(json("got.length"), "0") << "not before the event loop runs";
    ASSERT_TRUE(spinUntilScript("got.length === 1"));
    EXPECT_EQ(json("got[0]"), R"("{\"ok\":true,\"value\":{\"items\":[1]}}")");
}

TEST_F(ScriptHostObjectTest, WorkerThreadAnswersReachTheScriptOnItsThreadInAnswerOrder) {
    std::vector<std::shared_ptr<QPromise<QString>>> promises;
    std::vector<QThread*> callingThreads;
    answer_ = [&](const QString& name, const QString&) {
        callingThreads.push_back(QThread::currentThread());
        if (name == QLatin1String("where"))
            return QtFuture::makeReadyFuture(QStringLiteral("{\"ok\":true,\"value\":null}"));
        auto promise = std::make_shared<QPromise<QString>>();
        promise->start();
        promises.push_back(promise);
        return promise->future();
    };
    run(R"js(
        var got = [];
        ['slow', 'fast'].forEach(function (name) {
            __keloHost.call(name, '{}', function (envelope) {
                got.push(JSON.parse(envelope).value);
                // Calls made from a callback show which thread it runs on.
                __keloHost.call('where', '{}', function () {});
            });
        });
    )js");
    ASSERT_EQ(promises.size(), 2u);
    const auto answerOnWorker = [](std::shared_ptr<QPromise<QString>> promise, const char* value) {
        std::thread([promise, value] {
            promise->addResult(QStringLiteral("{\"ok\":true,\"value\":\"%1\"}").arg(value));
            promise->finish();
        }).join();
    };
    answerOnWorker(promises[1], "fast answer");
    ASSERT_TRUE(spinUntilScript("got.length === 1"));
    answerOnWorker(promises[0], "slow answer");
    ASSERT_TRUE(spinUntilScript("got.length === 2"));
    EXPECT_EQ(json("got"), R"(["fast answer","slow answer"])");
    ASSERT_EQ(callingThreads.size(), 4u);
    for (QThread* thread : callingThreads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST_F(ScriptHostObjectTest, AnswersWithoutAResultBecomeFailureEnvelopes) {
    answer_ = [](const QString& name, const QString&) {
        if (name == QLatin1String("cancelled")) {
            QPromise<QString> promise;
            promise.start();
            promise.future().cancel();
            promise.finish();
            return promise.future();
        }
        return QFuture<QString>();
    };
    run(R"js(
        var got = {};
        ['cancelled', 'empty'].forEach(function (name) {
            __keloHost.call(name, '{}', function (envelope) { got[name] = JSON.parse(envelope); });
        });
    )js");
    ASSERT_TRUE(spinUntilScript("Object.keys(got).length === 2"));
    EXPECT_EQ(json("got.cancelled.ok === false && typeof got.cancelled.value === 'string'"),
              "true");
    EXPECT_EQ(json("got.empty.ok"), "false");
}

TEST_F(ScriptHostObjectTest, AnswersAfterTheEngineIsGoneAreDropped) {
    auto pending = std::make_shared<QPromise<QString>>();
    pending->start();
    answer_ = [&](const QString& name, const QString&) {
        if (name == QLatin1String("ready"))
            return QtFuture::makeReadyFuture(QStringLiteral("{\"ok\":true,\"value\":1}"));
        return pending->future();
    };
    run(R"js(
        __keloHost.call('ready', '{}', function () { throw new Error('must not run'); });
        __keloHost.call('pending', '{}', function () { throw new Error('must not run'); });
    )js");
    engine_.reset();
    std::thread([pending] {
        pending->addResult(QStringLiteral("{\"ok\":true,\"value\":2}"));
        pending->finish();
    }).join();
    spinUntil([] { return false; }, 50);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScriptHostObjectTest, EventsReachTheReceiverInOrderPastAThrowingReceiver) {
    // A call that makes the host send an event at once, as facilities do.
    answer_ = [this](const QString& name, const QString&) {
        if (name == QLatin1String("echo"))
            engine_->host().deliverEvent(QStringLiteral("echoed"), QStringLiteral("{}"));
        return QtFuture::makeReadyFuture(QStringLiteral("{\"ok\":true,\"value\":null}"));
    };
    engine_->host().deliverEvent(QStringLiteral("before-receiver"), QStringLiteral("null"));
    run(R"js(
        var events = [];
        var depth = 0;
        __keloHost.onEvent(function (name, payload) {
            events.push(name + ' ' + payload + (depth > 0 ? ' nested' : ''));
            depth++;
            try {
                if (name === 'ask')
                    __keloHost.call('echo', '{}', function () {});
                if (name === 'throws')
                    throw new RangeError('receiver failed');
            } finally {
                depth--;
            }
        });
    )js");
    for (const auto& [name, payload] :
         {std::pair{"one", "1"}, {"throws", "{\"a\":true}"}, {"ask", "null"}, {"two", "\"text\""}})
        engine_->host().deliverEvent(QString::fromUtf8(name), QString::fromUtf8(payload));
    EXPECT_EQ(json("events.length"), "0") << "not inside deliverEvent";
    ASSERT_TRUE(spinUntilScript("events.length === 6"));
    EXPECT_EQ(json("events"),
              R"(["before-receiver null","one 1","throws {\"a\":true}","ask null","two \"text\"",)"
              R"("echoed {}"])");
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0],
              "fixture.js:11: RangeError: receiver failed (in the receiver of event throws)");
}

TEST_F(ScriptHostObjectTest, EveryReceiverGetsEveryEvent) {
    // The controller's own receiver stays when another one (a test's recorder) is added.
    run(R"js(
        var first = [], second = [];
        __keloHost.onEvent(function (name) { first.push(name); });
        __keloHost.onEvent(function (name) { second.push(name); });
    )js");
    engine_->host().deliverEvent(QStringLiteral("a"), QStringLiteral("null"));
    engine_->host().deliverEvent(QStringLiteral("b"), QStringLiteral("null"));
    ASSERT_TRUE(spinUntilScript("second.length === 2"));
    EXPECT_EQ(json("[first, second]"), R"([["a","b"],["a","b"]])");
}

TEST_F(ScriptHostObjectTest, MisuseThrowsATypeErrorAtTheCall) {
    const char* const misuses[] = {
        "__keloHost.call('name', '{}')",
        "__keloHost.call('name', {}, function () {})",
        "__keloHost.call(1, '{}', function () {})",
        "__keloHost.onEvent(null)",
        "setTimeout('log.push(1)', 0)",
        "setInterval()",
    };
    for (const char* misuse : misuses) {
        errors_.clear();
        EXPECT_FALSE(engine_->run(QString::fromUtf8(misuse), QStringLiteral("misuse.js")));
        ASSERT_EQ(errors_.size(), 1) << misuse;
        EXPECT_TRUE(errors_[0].contains(QLatin1String("TypeError"))) << errors_[0].toStdString();
    }
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(engine_->timers().pending(), 0u);
}

} // namespace
} // namespace kelo
