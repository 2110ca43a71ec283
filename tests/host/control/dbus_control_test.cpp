/*
 * Drives Kelo's D-Bus object over a private bus, with clients, server and controller all in one
 * process. A client's call reaches the ControlAdaptor; an ordinary Start or Stop goes on through
 * the ControlRelay as a numbered request recorded by the sink, and the test plays the controller
 * by dispatching control.reply with the same id. Starts marked bound skip the controller and
 * become holds tied to the caller's connection. Since both ends share one thread, nothing may
 * block on a reply: every wait runs the event loop through spinUntil. The controller's first
 * status has to come before GetStatus is answered.
 */
#include "awake/command_holds.h"
#include "control/control_facilities.h"
#include "control/dbus_activation.h"
#include "control/dbus_control.h"
#include "private_bus.h"
#include "recording_control_events.h"
#include "simulated_power_assertions.h"
#include "spin_until.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace kelo {
namespace {

using testing::PrivateBus;

const QString kName = QStringLiteral("app.kelo.Kelo");
const QString kPath = QStringLiteral("/app/kelo/Kelo");
const QString kInterface = QStringLiteral("app.kelo.Kelo1");

// Fills the battery argument that addControlOperations needs. It gives a default reading and drops
// the listener, so no battery change ever reaches these tests.
struct NoBattery final : BatterySource {
    BatteryReading reading() const override { return {}; }
    void setListener(Listener) override {}
};

// A script on the bus: calls Kelo and collects what comes back.
class Client {
public:
    explicit Client(const PrivateBus& bus) : bus_(bus.connect("client")) {}
    ~Client() { leave(); }

    // Asynchronous because the object that answers lives on this same thread; a blocking call
    // would keep it from ever running. The 20 s limit is longer than the 15 s that answer() waits,
    // so a missing reply shows there first.
    QDBusPendingCall call(const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, kInterface, method);
        message.setArguments(arguments);
        return bus_.asyncCall(message, 20000);
    }
    static QDBusMessage answer(QDBusPendingCall call) {
        EXPECT_TRUE(spinUntil([&] { return call.isFinished(); }, 15000));
        return call.reply();
    }
    QString uniqueName() const { return bus_.baseService(); }
    // The connection closes once no object refers to it any more.
    void leave() {
        // The name is read before bus_ is replaced, as it is needed to disconnect. Putting an
        // unconnected placeholder in bus_ drops this object's reference, so the connection can
        // really close and the bus sees the caller go. The destructor runs this again after an
        // explicit leave(), and then there is no connection left to drop.
        const QString name = bus_.name();
        bus_ = QDBusConnection(QStringLiteral("left"));
        QDBusConnection::disconnectFromBus(name);
    }
    QDBusConnection& bus() { return bus_; }

private:
    QDBusConnection bus_;
};

// Needs to be a QObject with a real slot, because QtDBus connects signals by the slot's text
// signature. As the class is declared in a source file, the .moc file is included at the end.
class StateRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantMap> states;
public slots:
    void stateChanged(const QVariantMap& status) { states.push_back(status); }
};

// Kelo's object on a private session bus, with the page's controller played by the test
// through the same facilities the page calls.
class DBusControlTest : public ::testing::Test {
protected:
    // The same answer time goes to the relay and to the caller holds, so a derived fixture can
    // shorten both at once. Work for the caller holds runs inline instead of on another thread,
    // and whether a caller is still there is asked of the server's own connection.
    explicit DBusControlTest(std::chrono::milliseconds answerTime = ControlRelay::kAnswerTime)
        : relay_(sink_, {}, answerTime),
          callerHolds_(
              commandHolds_, [](std::function<void()> work) { work(); },
              [this](const QString& caller) { return callerOnBus(serverBus_, caller); },
              answerTime) {
        // Registers the facilities that controller() dispatches below, such as control.status and
        // control.reply, so the test enters by the same table as the page.
        addControlOperations(calls_, relay_, battery_, sink_);
        activation_ = std::make_unique<DBusActivation>(
            serverBus_, kName, [] {}, nullptr,
            [this](QObject& object) {
                // adaptor_ is only a borrowed pointer for tests that announce a change themselves.
                // The two callbacks read heldBy_ and automatic_ whenever they are called, so a
                // test can change those fields and see the new values in the next status.
                adaptor_ = new ControlAdaptor(
                    &object, serverBus_, relay_, callerHolds_, [this] { return heldBy_; },
                    [this] { return automatic_; });
            });
    }
    ~DBusControlTest() override {
        // The activation uses serverBus_, so it has to go before that connection is closed by
        // name. Left to the members' own destruction it would go only after the disconnect.
        activation_.reset();
        QDBusConnection::disconnectFromBus(serverBus_.name());
    }

    void controller(const std::string& facility, const nlohmann::json& args) {
        const auto answer = calls_.dispatch(facility, args.dump());
        // ASSERT leaves this helper only, not the test that called it. A refused dispatch is
        // recorded as a failure and the test carries on.
        ASSERT_TRUE(answer && answer->ok) << facility << ": " << (answer ? answer->json : "");
    }
    // startedAt is in milliseconds and is sent as null when nothing runs. A duration of 0 stands
    // for a run without limit, and display is reported as true in each status.
    void status(bool running, std::int64_t startedAtMs = 0, std::uint32_t duration = 0) {
        controller("control.status",
                   {{"running", running},
                    {"startedAt", running ? nlohmann::json(startedAtMs) : nullptr},
                    {"duration", duration},
                    {"display", true},
                    {"watchedApps", 0}});
    }
    // The newest control request, once it has come.
    nlohmann::json nextRequest(std::size_t count) {
        // count is the position from 1 among all requests since the fixture was built, as the sink
        // keeps earlier ones: 2 waits for two requests and returns requests[1]. If it never comes,
        // the failure is recorded and a null value returned.
        EXPECT_TRUE(spinUntil([&] { return sink_.requests().size() >= count; }));
        const auto requests = sink_.requests();
        return requests.size() >= count ? requests[count - 1] : nlohmann::json();
    }

    PrivateBus bus_;
    // A second, separate bus that Kelo is never connected to; it stands in for the system bus in
    // the introspection test.
    PrivateBus systemBus_;
    QDBusConnection serverBus_ = bus_.connect("kelo");
    RecordingControlEvents sink_;
    // Order matters from here on: the relay refers to sink_, and callerHolds_ to commandHolds_,
    // which refers to assertions_. Each is declared after what it uses and so is destroyed before
    // it.
    ControlRelay relay_;
    SimulatedPowerAssertions assertions_;
    CommandHolds commandHolds_{assertions_};
    CallerHolds callerHolds_;
    NoBattery battery_;
    CallTable calls_;
    ControlAdaptor::HeldBy heldBy_;
    QStringList automatic_;
    ControlAdaptor* adaptor_ = nullptr;
    std::unique_ptr<DBusActivation> activation_;
};

TEST_F(DBusControlTest, MethodsAreRelayedToTheControllerAndAnsweredLater) {
    ASSERT_TRUE(activation_->registered());
    Client script(bus_);
    // Asked before the controller is ready: the answer waits for its first status.
    QDBusPendingCall early = script.call("GetStatus");
    // The condition is never true, so this runs the event loop for the full 100 ms. That gives a
    // wrong early answer time to arrive before the check that there is none.
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(early.isFinished());
    const std::int64_t startedAt = QDateTime::currentMSecsSinceEpoch();
    status(true, startedAt, 600);
    const QDBusMessage first = Client::answer(early);
    ASSERT_EQ(first.type(), QDBusMessage::ReplyMessage) << first.errorMessage().toStdString();
    EXPECT_EQ(first.signature(), "a{sv}");

    // A null request marks a call that must fail before it reaches the controller; the loop then
    // sends no reply and checks that nothing was relayed.
    struct Case {
        const char* name;
        QString method;
        QVariantList arguments;
        nlohmann::json request; // without its id
        nlohmann::json reply;   // without its id
        QString errorName;      // empty: success
        QString errorMentions;
    };
    // Start takes the options argument even when there are none. An empty map leaves "display" out
    // of the request, so the current setting stands, while an explicit false is relayed as false.
    const QVariantMap noOptions;
    const std::vector<Case> cases{
        {"timed start keeping the display on",
         "Start",
         {600u, QVariantMap{{"display", true}}},
         {{"action", "start"}, {"seconds", 600}, {"display", true}},
         {{"ok", true}},
         {},
         {}},
        {"start without limit, display as set",
         "Start",
         {0u, QVariant(noOptions)},
         {{"action", "start"}, {"seconds", 0}},
         {{"ok", true}},
         {},
         {}},
        {"stop", "Stop", {}, {{"action", "stop"}}, {{"ok", true}}, {}, {}},
        {"start refused while applications are watched",
         "Start",
         {60u, QVariant(noOptions)},
         {{"action", "start"}, {"seconds", 60}},
         {{"ok", false}, {"error", "appsWatched"}, {"message", "Applications are watched"}},
         "app.kelo.Kelo1.Error.AppsWatched",
         "Applications are watched"},
        {"stop refused while applications are watched",
         "Stop",
         {},
         {{"action", "stop"}},
         {{"ok", false}, {"error", "appsWatched"}, {"message", "Applications are watched"}},
         "app.kelo.Kelo1.Error.AppsWatched",
         "watched"},
        {"power services refused",
         "Start",
         {60u, QVariantMap{{"display", false}}},
         {{"action", "start"}, {"seconds", 60}, {"display", false}},
         {{"ok", false}, {"error", "startFailed"}, {"message", "logind refused the inhibition"}},
         "app.kelo.Kelo1.Error.StartFailed",
         "logind refused the inhibition"},
        {"unknown option",
         "Start",
         {60u, QVariantMap{{"colour", true}}},
         nullptr,
         nullptr,
         "org.freedesktop.DBus.Error.InvalidArgs",
         "colour"},
        {"option of the wrong type",
         "Start",
         {60u, QVariantMap{{"display", "yes"}}},
         nullptr,
         nullptr,
         "org.freedesktop.DBus.Error.InvalidArgs",
         "display"},
        {"bound of the wrong type",
         "Start",
         {60u, QVariantMap{{"bound", 1}}},
         nullptr,
         nullptr,
         "org.freedesktop.DBus.Error.InvalidArgs",
         "bound"},
        {"seconds of the wrong type",
         "Start",
         {QString("60"), QVariant(noOptions)},
         nullptr,
         nullptr,
         "org.freedesktop.DBus.Error.UnknownMethod",
         {}},
    };
    // Wrong option names and types get as far as the method and give InvalidArgs. A string for
    // seconds does not: D-Bus matches methods by signature, no Start takes "sa{sv}", and so the
    // answer is UnknownMethod.
    for (const Case& c : cases) {
        // Requests pile up over the cases, so each one counts from what was there before: with 3
        // recorded, its own request is the fourth.
        const std::size_t before = sink_.requests().size();
        QDBusPendingCall pending = script.call(c.method, c.arguments);
        if (!c.request.is_null()) {
            nlohmann::json request = nextRequest(before + 1);
            // The relay picks the id, so it is taken out before comparing with the table and put
            // into the reply, which is how the reply finds its waiting call.
            const auto id = request["id"];
            request.erase("id");
            EXPECT_EQ(request, c.request) << c.name;
            spinUntil([] { return false; }, 50);
            EXPECT_FALSE(pending.isFinished()) << c.name << ": answered before the controller";
            nlohmann::json reply = c.reply;
            reply["id"] = id;
            controller("control.reply", reply);
        }
        const QDBusMessage answer = Client::answer(pending);
        if (c.errorName.isEmpty()) {
            EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage)
                << c.name << ": " << answer.errorMessage().toStdString();
        } else {
            EXPECT_EQ(answer.errorName(), c.errorName) << c.name;
            EXPECT_TRUE(answer.errorMessage().contains(c.errorMentions))
                << c.name << ": " << answer.errorMessage().toStdString();
        }
        if (c.request.is_null()) {
            EXPECT_EQ(sink_.requests().size(), before) << c.name << ": nothing relayed";
        }
    }
}

TEST_F(DBusControlTest, StatusIsTypedAndCountsDownWhenRead) {
    Client script(bus_);
    // Started 10.5 s ago with 60 s to run, so about 49.5 s are left. The range 48 to 50 below
    // allows for rounding either way and for a short delay on the bus.
    const std::int64_t startedAt = QDateTime::currentMSecsSinceEpoch() - 10'500;
    status(true, startedAt, 60);
    const QDBusMessage reply = Client::answer(script.call("GetStatus"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const QVariantMap map = qdbus_cast<QVariantMap>(reply.arguments().at(0));
    EXPECT_EQ(map.value("running").typeId(), QMetaType::Bool);
    EXPECT_TRUE(map.value("running").toBool());
    EXPECT_EQ(map.value("started_at").typeId(), QMetaType::LongLong);
    // The controller gives milliseconds and the bus gives whole seconds, with the fraction cut
    // off.
    EXPECT_EQ(map.value("started_at").toLongLong(), startedAt / 1000);
    EXPECT_EQ(map.value("duration").typeId(), QMetaType::UInt);
    EXPECT_EQ(map.value("duration").toUInt(), 60u);
    EXPECT_EQ(map.value("seconds_left").typeId(), QMetaType::LongLong);
    EXPECT_GE(map.value("seconds_left").toLongLong(), 48);
    EXPECT_LE(map.value("seconds_left").toLongLong(), 50);
    EXPECT_EQ(map.value("display").typeId(), QMetaType::Bool);
    EXPECT_EQ(map.value("watched_apps").typeId(), QMetaType::UInt);
    EXPECT_EQ(map.value("commands").toStringList(), QStringList());
    EXPECT_EQ(map.value("held_system").typeId(), QMetaType::QStringList);
    EXPECT_EQ(map.value("held_display").typeId(), QMetaType::QStringList);
    EXPECT_EQ(map.value("automatic").typeId(), QMetaType::QStringList);
    // The exact size catches a key added or dropped without a change here: the ten keys are those
    // checked above.
    EXPECT_EQ(map.size(), 10);
}

TEST_F(DBusControlTest, StatusSaysWhatHoldsTheRunAsItIsNow) {
    Client script(bus_);
    status(true, QDateTime::currentMSecsSinceEpoch(), 60);
    // Asks over the bus on each call, so the two checks below compare two separate answers, not
    // one stored status.
    const auto held = [&] {
        const QDBusMessage reply = Client::answer(script.call("GetStatus"));
        const QVariantMap map = qdbus_cast<QVariantMap>(reply.arguments().at(0));
        return std::pair{map.value("held_system").toStringList(),
                         map.value("held_display").toStringList()};
    };
    heldBy_ = {{"logind", "X idle time"}, {"xscreensaver"}};
    EXPECT_EQ(held(), std::pair(QStringList{"logind", "X idle time"}, QStringList{"xscreensaver"}));
    // A service that came up meanwhile shows at the next question.
    heldBy_.display << "screen saver";
    EXPECT_EQ(held().second, (QStringList{"xscreensaver", "screen saver"}));
}

TEST_F(DBusControlTest, StateChangedCarriesTheStatusOnRealChangesOnly) {
    Client script(bus_);
    StateRecorder recorder;
    ASSERT_TRUE(script.bus().connect(kName, kPath, kInterface, "StateChanged", &recorder,
                                     SLOT(stateChanged(QVariantMap))));
    // A round trip to the bus: the subscription is in place before the changes come.
    script.bus().interface()->isServiceRegistered(kName);
    status(false);
    // Waits for the first signal before sending more, so that the repeated status is compared with
    // one already announced. Three statuses go out in all, and only the first and third may
    // signal.
    spinUntil([&] { return !recorder.states.empty(); });
    status(false);
    status(true, QDateTime::currentMSecsSinceEpoch(), 3600);
    ASSERT_TRUE(spinUntil([&] { return recorder.states.size() >= 2; }));
    // A further 200 ms for a surplus signal to arrive; without it the count of 2 could be checked
    // too early to notice a third.
    spinUntil([] { return false; }, 200);
    ASSERT_EQ(recorder.states.size(), 2u) << "an unchanged status is not signalled";
    EXPECT_FALSE(recorder.states[0].value("running").toBool());
    EXPECT_TRUE(recorder.states[1].value("running").toBool());
    EXPECT_EQ(recorder.states[1].value("duration").toUInt(), 3600u);
    EXPECT_EQ(recorder.states[1].value("seconds_left").toLongLong(), 3600);
}

TEST_F(DBusControlTest, StatusNamesTheAutomaticHoldsAndSignalsTheirChange) {
    Client script(bus_);
    StateRecorder recorder;
    ASSERT_TRUE(script.bus().connect(kName, kPath, kInterface, "StateChanged", &recorder,
                                     SLOT(stateChanged(QVariantMap))));
    script.bus().interface()->isServiceRegistered(kName);
    status(false);
    ASSERT_TRUE(spinUntil([&] { return !recorder.states.empty(); }));
    const auto listed = [&] {
        const QDBusMessage reply = Client::answer(script.call("GetStatus"));
        return qdbus_cast<QVariantMap>(reply.arguments().value(0))
            .value("automatic")
            .toStringList();
    };
    EXPECT_EQ(listed(), QStringList{});
    automatic_ = {"media playing"};
    ASSERT_NE(adaptor_, nullptr);
    // The automatic reasons do not come from the controller's status, so changing the list signals
    // nothing by itself. The announcement sends the new status, with running still false.
    adaptor_->announceState();
    ASSERT_TRUE(spinUntil([&] { return recorder.states.size() >= 2; }));
    EXPECT_EQ(recorder.states.back().value("automatic").toStringList(),
              QStringList{"media playing"});
    EXPECT_FALSE(recorder.states.back().value("running").toBool());
    EXPECT_EQ(listed(), QStringList{"media playing"});
}

// Keeps the order in which the assertions are held, which the comparison in the next test relies
// on.
std::vector<std::string> heldNames(const SimulatedPowerAssertions& assertions) {
    std::vector<std::string> names;
    for (const auto& held : assertions.held())
        names.push_back(held.name);
    return names;
}

// value(0) gives an invalid QVariant where at(0) would assert, so a reply without arguments reads
// as an empty list instead of ending the test program.
QStringList listedCommands(Client& script) {
    const QDBusMessage reply = Client::answer(script.call("GetStatus"));
    return qdbus_cast<QVariantMap>(reply.arguments().value(0)).value("commands").toStringList();
}

TEST_F(DBusControlTest, ABoundStartIsTheCommandsOwnHoldAndEndsWithItsCallerOnly) {
    status(true, QDateTime::currentMSecsSinceEpoch(), 7200); // the person's run
    Client make(bus_);
    Client sleeper(bus_);
    // Asks for the display too, so this caller gets a system and a display assertion. The other
    // caller asks for the system alone, which makes three in total.
    const QDBusMessage first = Client::answer(make.call(
        "Start", {0u, QVariantMap{{"bound", true}, {"command", "make"}, {"display", true}}}));
    ASSERT_EQ(first.type(), QDBusMessage::ReplyMessage) << first.errorMessage().toStdString();
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, \x01e would be a single character. The control character must come out as a space,
    // giving "sle ep" in both the assertion name and the list.
    ASSERT_EQ(Client::answer(sleeper.call("Start", {0u, QVariantMap{{"bound", true},
                                                                    {"command", "sle\x01"
                                                                                "ep"},
                                                                    {"display", false}}}))
                  .type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(sink_.requests().empty()) << "the person's run is not asked to change";
    EXPECT_EQ(heldNames(assertions_),
              (std::vector<std::string>{std::string(kCommandSystemAssertionPrefix) + "make",
                                        std::string(kCommandDisplayAssertionPrefix) + "make",
                                        std::string(kCommandSystemAssertionPrefix) + "sle ep"}));
    Client script(bus_);
    EXPECT_EQ(listedCommands(script), (QStringList{"make", "sle ep"}));

    make.leave();
    // When make leaves, its two assertions go and the sleeper's single one stays, which shows that
    // a hold ends with its own caller and not with any other.
    ASSERT_TRUE(spinUntil([&] { return assertions_.held().size() == 1; }));
    EXPECT_EQ(listedCommands(script), QStringList{"sle ep"});
    EXPECT_TRUE(relay_.snapshot().running) << "the person's run goes on";
    sleeper.leave();
    ASSERT_TRUE(spinUntil([&] { return assertions_.held().empty(); }));
    EXPECT_EQ(listedCommands(script), QStringList());
    EXPECT_TRUE(sink_.requests().empty());
}

TEST_F(DBusControlTest, ACallerHoldingForItselfIsListedWhileItStaysOnTheBus) {
    status(false);
    Client run(bus_);
    Client script(bus_);
    ASSERT_EQ(Client::answer(run.call("Start", {0u, QVariantMap{{"bound", true},
                                                                {"own_hold", true},
                                                                {"command", "rsync"},
                                                                {"display", true}}}))
                  .type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(listedCommands(script), QStringList{"rsync"});
    // With own_hold the call only enters the command in the list. Kelo takes no assertion for it,
    // and so has none to release when the caller leaves, as the release count of 0 at the end
    // confirms.
    EXPECT_TRUE(assertions_.held().empty()) << "it holds the services itself";
    run.leave();
    // Leaving reaches the server as a bus message some time later, so the list is asked again
    // until it is empty.
    ASSERT_TRUE(spinUntil([&] { return listedCommands(script).isEmpty(); }));
    EXPECT_EQ(assertions_.releaseCalls(), 0);
}

TEST_F(DBusControlTest, ABoundStartWhoseCallerLeftBeforeItsAnswerHoldsNothing) {
    status(false);
    for (int i = 0; i < 3; ++i) {
        Client gone(bus_);
        gone.call("Start", {0u, QVariantMap{{"bound", true}, {"command", "gone"}}});
        // Messages on one connection arrive in order, so once the bus has answered this question
        // it has also received the Start before it. Without the round trip, leaving could drop the
        // call unsent and the test would prove nothing.
        gone.bus().interface()->isServiceRegistered(kName); // the call is out
        gone.leave();
    }
    Client script(bus_);
    // Time for the calls and departures to be handled in whatever order they fall, so that a hold
    // taken late would still be seen.
    spinUntil([] { return false; }, 300);
    EXPECT_TRUE(assertions_.held().empty());
    EXPECT_EQ(listedCommands(script), QStringList());
}

TEST_F(DBusControlTest, ATimedBoundStartEndsAtItsTimeOrWithItsCallerWhicheverComesFirst) {
    status(false);
    Client script(bus_);
    ASSERT_EQ(Client::answer(script.call("Start", {1u, QVariantMap{{"bound", true}}})).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(listedCommands(script), QStringList{script.uniqueName()})
        << "named after the caller when it gives no command";
    // The script stays connected, so only the 1 s limit can end this hold; 3 s leave room for a
    // slow timer.
    ASSERT_TRUE(spinUntil([&] { return assertions_.held().empty(); }, 3000));
    EXPECT_EQ(listedCommands(script), QStringList());
}

TEST_F(DBusControlTest, CommandOptionsNeedABoundStart) {
    Client script(bus_);
    // Three ways of giving a command option without a bound start, an explicit bound of false
    // among them, and then a command of the wrong type. None may fall through to an ordinary
    // start, so the sink has to stay empty.
    for (const QVariantMap& options :
         {QVariantMap{{"command", "make"}}, QVariantMap{{"own_hold", true}},
          QVariantMap{{"bound", false}, {"command", "make"}}, QVariantMap{{"command", true}}}) {
        const QDBusMessage answer = Client::answer(script.call("Start", {0u, options}));
        EXPECT_EQ(answer.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    }
    EXPECT_TRUE(sink_.requests().empty());
}

TEST_F(DBusControlTest, RequestsOfACallerThatLeftAreNotCarriedOut) {
    status(false);
    Client first(bus_);
    // Never answered until later, so it keeps the relay occupied and whatever comes next has to
    // wait behind it.
    QDBusPendingCall out = first.call("Start", {60u, QVariantMap{}});
    const nlohmann::json request = nextRequest(1);
    // A script that gives up after 300 ms and ends, while its stops wait behind the start.
    QProcess gone;
    // The argument after the script becomes $0, which carries the bus address. Both stops run in
    // the background at the same time, each from its own connection, and each gives up after 300
    // ms.
    gone.start("sh", {"-c",
                      "for i in 1 2; do dbus-send --bus=\"$0\" --print-reply "
                      "--reply-timeout=300 --dest=app.kelo.Kelo /app/kelo/Kelo "
                      "app.kelo.Kelo1.Stop & done; wait",
                      bus_.address()});
    ASSERT_TRUE(spinUntil([&] { return gone.state() == QProcess::NotRunning; }, 5000));
    // Lets the server hear that both callers have gone before the reply below frees the queue.
    spinUntil([] { return false; }, 300);
    controller("control.reply", {{"id", request["id"]}, {"ok", true}});
    ASSERT_EQ(Client::answer(out).type(), QDBusMessage::ReplyMessage);
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(sink_.requests().size(), 1u) << "the gone caller's stops never go out";

    // A later caller's request goes out at once.
    Client later(bus_);
    QDBusPendingCall stop = later.call("Stop");
    // The count is still 1, so the second request can only be this caller's Stop; a leftover stop
    // would have taken that place.
    controller("control.reply", {{"id", nextRequest(2)["id"]}, {"ok", true}});
    EXPECT_EQ(Client::answer(stop).type(), QDBusMessage::ReplyMessage);
}

TEST_F(DBusControlTest, RequestsBeyondTheWaitingOnesAreRefusedAtOnce) {
    status(false);
    Client script(bus_);
    std::vector<QDBusPendingCall> calls;
    // One out to the controller, the others waiting behind it.
    for (std::size_t i = 0; i < 1 + ControlRelay::kMaxWaiting; ++i)
        calls.push_back(script.call("Start", {60u, QVariantMap{}}));
    // Times the refusal alone. Nothing has been answered yet, so a call that had been queued
    // instead would still be waiting here.
    QElapsedTimer clock;
    clock.start();
    const QDBusMessage refused = Client::answer(script.call("Start", {60u, QVariantMap{}}));
    EXPECT_EQ(refused.errorName(), "app.kelo.Kelo1.Error.Busy");
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(sink_.requests().size(), 1u);
    // Only one request is out at a time, and each reply lets the next one go. Request i + 1
    // therefore belongs to calls[i], and answering them in turn shows that the refusal cost none
    // of the waiting calls its place.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        controller("control.reply", {{"id", nextRequest(i + 1)["id"]}, {"ok", true}});
        EXPECT_EQ(Client::answer(calls[i]).type(), QDBusMessage::ReplyMessage);
    }
}

TEST_F(DBusControlTest, IntrospectionListsBothInterfacesOnTheSessionBusOnly) {
    Client script(bus_);
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        kName, kPath, "org.freedesktop.DBus.Introspectable", "Introspect");
    const QDBusMessage reply = Client::answer(script.bus().asyncCall(introspect));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const QString xml = reply.arguments().at(0).toString();
    // The Stop entry has no closing bracket because a method without arguments may be written as a
    // self-closing tag.
    for (const char* part :
         {"<interface name=\"org.freedesktop.Application\">", "<interface name=\"app.kelo.Kelo1\">",
          "<method name=\"Start\">", "<arg name=\"seconds\" type=\"u\" direction=\"in\"/>",
          "<arg name=\"options\" type=\"a{sv}\" direction=\"in\"/>", "<method name=\"Stop\"",
          "<method name=\"GetStatus\">", "<arg type=\"a{sv}\" direction=\"out\"/>",
          "<signal name=\"StateChanged\">"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part << "\n" << xml.toStdString();

    QDBusConnection system = systemBus_.connect("system");
    EXPECT_FALSE(system.interface()->isServiceRegistered(kName).value());
    QDBusConnection::disconnectFromBus(system.name());
}

// Cuts the answer time to 400 ms, so that running out of it can be tested without waiting for the
// default.
class DBusControlNotReadyTest : public DBusControlTest {
protected:
    DBusControlNotReadyTest() : DBusControlTest(std::chrono::milliseconds(400)) {}
};

TEST_F(DBusControlNotReadyTest, AControllerThatNeverAnswersGivesNotReady) {
    Client script(bus_);
    // No status has been sent, so both calls must run out of time. The local variable hides the
    // fixture's status(), which is why that is called through this-> further down.
    QDBusPendingCall status = script.call("GetStatus");
    QDBusPendingCall start = script.call("Start", {60u, QVariantMap{}});
    for (QDBusPendingCall call : {status, start}) {
        const QDBusMessage answer = Client::answer(call);
        EXPECT_EQ(answer.errorName(), "app.kelo.Kelo1.Error.NotReady");
        EXPECT_FALSE(answer.errorMessage().isEmpty());
    }
    // Ready now, but the start request is never answered.
    this->status(false);
    // A known status is enough to answer GetStatus, but Stop also needs a control.reply. None is
    // sent, so it ends in the same error once the time is up.
    const QDBusMessage answer = Client::answer(script.call("Stop"));
    EXPECT_EQ(answer.errorName(), "app.kelo.Kelo1.Error.NotReady");
}

} // namespace
} // namespace kelo

#include "dbus_control_test.moc"
