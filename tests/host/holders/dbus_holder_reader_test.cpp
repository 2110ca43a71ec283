/*
 * Checks the reader of other programs' inhibitors against fake desktop services on private buses.
 * A test starts a `FakeDesktop` with the services it needs, takes holds through `OtherProgram`,
 * and only then reads through a `DBusHolderReader` that has connections of its own. The holds last
 * no longer than the object or process that took them, so the holder has to live until after the
 * read. The last test puts the reader behind the `holders.list` call beside a running
 * `AwakeController`, to see that Kelo's own inhibitors are not listed as someone else's.
 */
#include "awake/awake_controller.h"
#include "awake/dbus_power_assertions.h"
#include "calls/call_table.h"
#include "holders/dbus_holder_reader.h"
#include "holders/holder_calls.h"
#include "private_bus.h"
#include "spin_until.h"

#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>

namespace kelo {
namespace {

using testing::FakeDesktop;

// Another program's holds, taken on its own connections; they last while this object does.
class OtherProgram {
public:
    explicit OtherProgram(FakeDesktop& desktop)
        : system_(desktop.systemBus().connect("other")),
          session_(desktop.sessionBus().connect("other")) {}
    // Qt keeps a named connection open in its own registry even after the last copy here is gone,
    // so each must be dropped by name for the bus to see this program leave. The names are still
    // readable, as members are destroyed after this body.
    ~OtherProgram() {
        QDBusConnection::disconnectFromBus(system_.name());
        QDBusConnection::disconnectFromBus(session_.name());
    }

    // A logind lock, as systemd-inhibit takes one; held while this object lives.
    void lockLogind(const QString& what, const QString& who, const QString& why,
                    const QString& mode = "block") {
        const QDBusReply<QDBusUnixFileDescriptor> lock = system_.call(
            QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager", "Inhibit")
            << what << who << why << mode);
        // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(lock.isValid()) << lock.error().message().toStdString();
        // Logind ties a lock to the descriptor it hands out, so the lock would end when this
        // method returned if the descriptor were not kept.
        locks_.push_back(lock.value());
    }
    // The cookie is checked and then let go. Nothing here ends the hold by hand, so it lasts as
    // long as the connection that asked for it.
    void inhibitSession(const QString& app, const QString& why, uint flags) {
        const QDBusReply<uint> cookie = session_.call(
            QDBusMessage::createMethodCall("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                           "org.gnome.SessionManager", "Inhibit")
            << app << 0u << why << flags);
        ASSERT_TRUE(cookie.isValid()) << cookie.error().message().toStdString();
    }
    // This service takes no flags, so the reader has to supply the `what` itself; the first test
    // expects "sleep".
    void inhibitPowerManager(const QString& app, const QString& why) {
        const QDBusReply<uint> cookie = session_.call(
            QDBusMessage::createMethodCall("org.freedesktop.PowerManagement",
                                           "/org/freedesktop/PowerManagement/Inhibit",
                                           "org.freedesktop.PowerManagement.Inhibit", "Inhibit")
            << app << why);
        ASSERT_TRUE(cookie.isValid()) << cookie.error().message().toStdString();
    }

private:
    QDBusConnection system_;
    QDBusConnection session_;
    std::vector<QDBusUnixFileDescriptor> locks_;
};

// The wait bounds how long a read can hang on a service. The silent services are read with 200 ms
// to keep the test short, the flood with 2000 ms because many more answers are needed.
DBusHolderReader readerOn(FakeDesktop& desktop, int waitMs = 300) {
    return DBusHolderReader(desktop.systemBus().connect("reader"),
                            desktop.sessionBus().connect("reader"), waitMs);
}

Inhibitor entry(std::string who, std::string why, std::vector<std::string> what,
                std::string mode = "block") {
    return {std::move(who), std::move(why), std::move(what), std::move(mode)};
}

// Vectors compare in order, so this also fixes the order of the sources: logind's locks as they
// were taken, then the power manager's, then the session manager's, although Totem's hold came
// before Okular's. Totem's flags, 4 | 8, must come back as "sleep" and "idle".
TEST(DBusHolderReader, ListsWhatLogindTheSessionManagerAndThePowerManagerHold) {
    FakeDesktop desktop({"--gnome", "--power-manager"});
    OtherProgram other(desktop);
    other.lockLogind("sleep:idle", "Firefox", "Playing video");
    other.lockLogind("shutdown", "apt", "Upgrading packages", "delay");
    other.inhibitSession("org.gnome.Totem", "Playing a film", 4 | 8);
    other.inhibitPowerManager("Okular", "Presenting");

    const ListedInhibitors listed = readerOn(desktop).read();
    EXPECT_EQ(listed.inhibitors, (std::vector<Inhibitor>{
                                     entry("Firefox", "Playing video", {"sleep", "idle"}),
                                     entry("apt", "Upgrading packages", {"shutdown"}, "delay"),
                                     entry("Okular", "Presenting", {"sleep"}),
                                     entry("org.gnome.Totem", "Playing a film", {"sleep", "idle"}),
                                 }));
    EXPECT_EQ(listed.unread, 0u);
}

TEST(DBusHolderReader, SeesALockTakenBySystemdInhibitForAsLongAsItRuns) {
    const QString program = QStandardPaths::findExecutable("systemd-inhibit");
    if (program.isEmpty())
        GTEST_SKIP() << "no systemd-inhibit here";
    FakeDesktop desktop;
    const DBusHolderReader reader = readerOn(desktop);
    QProcess holder;
    // Must be set before the start, or the program would look for the computer's real system bus
    // instead of the fake one.
    holder.setProcessEnvironment(desktop.environment());
    holder.start(program, {"--what=sleep:handle-lid-switch", "--who=Backup & Sync",
                           "--why=Copying files\tto the NAS", "--mode=block", "sleep", "60"});
    ASSERT_TRUE(holder.waitForStarted());
    // The tab in the reason is expected back untouched: the reader passes texts on raw, and
    // cleaning them is left to `makeHolderList`.
    const std::vector<Inhibitor> expected{
        entry("Backup & Sync", "Copying files\tto the NAS", {"sleep", "handle-lid-switch"})};
    EXPECT_TRUE(spinUntil([&] { return reader.read().inhibitors == expected; }, 10000));

    // The lock goes with the descriptor the killed process held. The service notices in its own
    // time, so the list is polled rather than read once.
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(spinUntil([&] { return reader.read().inhibitors.empty(); }, 10000));
}

class SilentService : public ::testing::TestWithParam<const char*> {};

// A list call that gets no answer must cost only its own entries. With the reader's wait at 200 ms
// the read still returns, holding what the other two services said.
TEST_P(SilentService, LeavesOutOnlyItsOwnPart) {
    FakeDesktop desktop({"--gnome", "--power-manager"});
    OtherProgram other(desktop);
    other.lockLogind("sleep", "Firefox", "Playing video");
    other.inhibitSession("Totem", "Playing a film", 8);
    other.inhibitPowerManager("Okular", "Presenting");
    desktop.setDelay(GetParam(), -1);

    const ListedInhibitors listed = readerOn(desktop, 200).read();
    std::vector<std::string> who;
    for (const Inhibitor& inhibitor : listed.inhibitors)
        who.push_back(inhibitor.who);
    std::vector<std::string> expected{"Firefox", "Okular", "Totem"};
    const std::string silent = GetParam();
    // With "power-list" silent, for example, "Okular" is erased and "Firefox" and "Totem" must
    // remain, in that order.
    std::erase(expected, silent == "logind-list"  ? "Firefox"
                         : silent == "power-list" ? "Okular"
                                                  : "Totem");
    EXPECT_EQ(who, expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, SilentService,
                         ::testing::Values("logind-list", "gnome-list", "power-list"),
                         [](const auto& test) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's name, so "logind-list" becomes "logind_list".
                             std::string name = test.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Without `--gnome` and `--power-manager` two of the three sources are absent, which must give an
// empty list and not a failure.
TEST(DBusHolderReader, ReadsNothingWhereNoServiceRunsButLogind) {
    FakeDesktop desktop({"--no-screensaver"});
    EXPECT_EQ(readerOn(desktop).read().inhibitors, std::vector<Inhibitor>{});
}

TEST(DBusHolderReader, AsksForTheDetailsOfABoundedNumberOfSessionInhibitors) {
    FakeDesktop desktop({"--gnome"});
    OtherProgram other(desktop);
    // Fifty more than the reader will ask about: the first ones taken are kept, starting at "app
    // 0", and the other 50 are only counted in `unread`.
    const int count = DBusHolderReader::kMaxSessionInhibitors + 50;
    for (int i = 0; i < count; ++i)
        other.inhibitSession(QString("app %1").arg(i), "flood", 8);

    const ListedInhibitors listed = readerOn(desktop, 2000).read();
    ASSERT_EQ(listed.inhibitors.size(), std::size_t{DBusHolderReader::kMaxSessionInhibitors});
    EXPECT_EQ(listed.unread, 50u);
    EXPECT_EQ(listed.inhibitors.front().who, "app 0");
}

TEST(HoldersCall, ListsKelosOwnRunOnceBesideWhatOthersHold) {
    FakeDesktop desktop({"--gnome"});
    DBusPowerAssertions assertions(desktop.systemBus().connect("kelo"),
                                   desktop.sessionBus().connect("kelo"), "app.kelo.Kelo");
    AwakeController awake(assertions, std::make_unique<ThreadRunTimers>());
    // `start` returns a variant, and only the `AwakeStatus` alternative means that the run began.
    // It has to begin before the list is asked for, so that Kelo's inhibitors are there to be left
    // out.
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));
    OtherProgram other(desktop);
    other.lockLogind("idle", "Firefox", "Playing video");
    const DBusHolderReader reader = readerOn(desktop);
    CallTable calls;
    // Both callbacks hold references, so `awake` and `reader` are declared before `calls` and
    // outlive it.
    addHolderCalls(
        calls,
        [&awake] {
            return awake.isActive() ? std::vector<OwnHold>{{OwnHold::Kind::Run, "", false}}
                                    : std::vector<OwnHold>{};
        },
        [&reader] { return reader.read(); });

    const auto answer = calls.dispatch("holders.list", "{}");
    ASSERT_TRUE(answer && answer->ok);
    // Kelo's logind, screen saver and session manager inhibitors are all its one run.
    EXPECT_EQ(nlohmann::json::parse(answer->json), nlohmann::json::parse(R"({
        "own": [{"kind": "run", "name": "", "display": false}],
        "others": [{"who": "Firefox", "why": "Playing video", "what": ["idle"], "mode": "block"}],
        "more": 0})"));
    EXPECT_FALSE(awake.stop().has_value());
}

} // namespace
} // namespace kelo
