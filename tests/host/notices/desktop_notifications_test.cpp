/*
 * Checks the full life of a desktop notice against a fake notification server: showing it,
 * offering actions, reporting a picked action and withdrawing it. Callers name notices by numbers
 * of their own, and these numbers must come back in picks and work in close(). Everything travels
 * over a private bus, so tests alternate between a call, spinUntil() on what the server has seen,
 * and a short fixed wait where the client still has to take in a reply or signal. Outcome gathers
 * delivery failures and Picks gathers chosen actions.
 */
#include "notices/desktop_notifications.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kelo {
namespace {

using testing::FakeDesktop;

// Runs the event loop until `done` holds or the time is up; returns whether it holds.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    // The time limit keeps a condition that never comes true from hanging the test run.
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// recorder() captures this, so the object has to outlive the deliveries it was handed to.
struct Outcome {
    QStringList reasons;
    Notifier::Undelivered recorder() {
        return [this](const QString& reason) { reasons << reason; };
    }
};

TEST(DesktopNotifications, ShowsNoticesThroughTheNotificationService) {
    FakeDesktop desktop({"--notifications"});
    DesktopNotifications notifications(desktop.sessionBus().connect("session"), "Kelo",
                                       "app.kelo.Kelo");
    Outcome outcome;
    // A notice is given as number, title, body and actions; the number does not appear in what the
    // server records.
    notifications.notify({1, "Kelo could not keep the computer awake", "Nothing answered.", {}},
                         outcome.recorder());
    notifications.notify({2, "Second", "", {}}, outcome.recorder());
    const QStringList expected{"Kelo|Kelo could not keep the computer awake|Nothing answered.",
                               "Kelo|Second|"};
    EXPECT_TRUE(spinUntil([&] { return desktop.notices() == expected; }))
        << desktop.notices().join('\n').toStdString();
    // Waits 200 ms on a condition that cannot hold, so that a failure reported after the notices
    // appeared would still be caught.
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(outcome.reasons, QStringList{});
}

TEST(DesktopNotifications, SaysWhyWhenTheDesktopCannotShowThem) {
    {
        FakeDesktop desktop; // no notification service
        DesktopNotifications notifications(desktop.sessionBus().connect("session"), "Kelo",
                                           "app.kelo.Kelo");
        Outcome outcome;
        notifications.notify({1, "Kelo could not keep the computer awake", "", {}},
                             outcome.recorder());
        // The answer comes later: the caller never waits for the bus.
        EXPECT_EQ(outcome.reasons, QStringList{});
        ASSERT_TRUE(spinUntil([&] { return !outcome.reasons.isEmpty(); }));
        EXPECT_TRUE(outcome.reasons.first().contains("ServiceUnknown"))
            << outcome.reasons.first().toStdString();
    }
    {
        // An unknown connection name yields an unconnected bus object, which is how a session
        // without a bus looks to the code under test.
        DesktopNotifications notifications(QDBusConnection("absent-session"), "Kelo",
                                           "app.kelo.Kelo");
        Outcome outcome;
        notifications.notify({1, "Kelo could not keep the computer awake", "", {}},
                             outcome.recorder());
        EXPECT_EQ(outcome.reasons, QStringList{});
        ASSERT_TRUE(spinUntil([&] { return !outcome.reasons.isEmpty(); }));
        EXPECT_EQ(outcome.reasons, QStringList{"there is no session bus"});
    }
}

// Keeps the notice number next to the action, so a test can tell which notice a pick was credited
// to. As with Outcome, the recorder points back at this object.
struct Picks {
    std::vector<std::pair<std::uint32_t, QString>> seen;
    Notifier::ActionPicked recorder() {
        return [this](std::uint32_t number, const QString& action) {
            seen.emplace_back(number, action);
        };
    }
};

// The first text is the key that comes back when the action is picked, the second is the label
// shown to the user.
const std::vector<NoticeAction> kExtend{{"extend", "1 hour more"}};

// The same request is made before and after the server gains support for actions, so a capability
// answer remembered from the first notice would fail the second half.
TEST(DesktopNotifications, OffersActionsOnlyWhereTheServerCanShowThem) {
    FakeDesktop desktop({"--notifications"}); // lists "body" only
    DesktopNotifications notifications(desktop.sessionBus().connect("session"), "Kelo",
                                       "app.kelo.Kelo");
    Outcome outcome;
    notifications.notify({1, "Ends in 5 minutes", "", kExtend}, outcome.recorder());
    ASSERT_TRUE(spinUntil([&] { return desktop.notices().size() == 1; }));
    EXPECT_EQ(desktop.noticeActions(), QStringList{}) << "still shown, without the button";

    // A new server (or the same one restarted) is asked again.
    ASSERT_TRUE(desktop.setNotificationActions(true));
    // Lets the client process the change on the bus before the next notice; otherwise it could
    // still act on the old answer.
    spinUntil([] { return false; }, 200);
    notifications.notify({2, "Ends in 5 minutes", "", kExtend}, outcome.recorder());
    ASSERT_TRUE(spinUntil([&] { return desktop.notices().size() == 2; }));
    // Key and label joined by a bar. A single entry also shows that the first notice gained no
    // button afterwards.
    EXPECT_EQ(desktop.noticeActions(), QStringList{"extend|1 hour more"});
    EXPECT_EQ(outcome.reasons, QStringList{});
}

TEST(DesktopNotifications, ReportsPickedActionsOfItsOwnNoticesOnly) {
    FakeDesktop desktop({"--notifications", "--notification-actions"});
    DesktopNotifications notifications(desktop.sessionBus().connect("session"), "Kelo",
                                       "app.kelo.Kelo");
    Picks picks;
    // Set before any notice is sent, so that no pick can come before there is a listener.
    notifications.setActionListener(picks.recorder());
    Outcome outcome;
    // A plain notice first, then one with an action: they arrive in this order.
    notifications.notify({7, "Plain", "", {}}, outcome.recorder());
    notifications.notify({8, "Ends in 5 minutes", "", kExtend}, outcome.recorder());
    ASSERT_TRUE(spinUntil([&] { return desktop.notices().size() == 2; }));
    EXPECT_EQ(desktop.notices().last(), "Kelo|Ends in 5 minutes|");
    // The server having the notice does not mean that the client has read the reply. The wait lets
    // the reply arrive, which carries the server's id for matching a pick to number 8.
    spinUntil([] { return false; }, 100);
    ASSERT_TRUE(desktop.invokeAction("extend"));
    ASSERT_TRUE(spinUntil([&] { return !picks.seen.empty(); }));
    // The pick comes back with the caller's number 8, not with the id the server gave the notice.
    EXPECT_EQ(picks.seen, (std::vector<std::pair<std::uint32_t, QString>>{{8, "extend"}}));

    // Another program's notice, and an action never offered, are not ours to report.
    QDBusConnection other = desktop.sessionBus().connect("other");
    QDBusMessage notify = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                         "/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "Notify");
    // The arguments follow the standard Notify call: 0 replaces no earlier notice and -1 leaves
    // the expiry to the server. The action key is deliberately the same "extend", so the key alone
    // cannot tell whose notice was picked.
    notify << QString("Other") << 0u << QString() << QString("Theirs") << QString()
           << QStringList{"extend", "More"} << QVariantMap() << -1;
    ASSERT_EQ(other.call(notify).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(desktop.invokeAction("extend"));
    notifications.notify({9, "Ends in 5 minutes", "", kExtend}, outcome.recorder());
    // Four in total: numbers 7 and 8, the other program's notice, and number 9.
    ASSERT_TRUE(spinUntil([&] { return desktop.notices().size() == 4; }));
    // "default" is not among the actions of kExtend, so this pick must be dropped although the
    // notice may be ours.
    ASSERT_TRUE(desktop.invokeAction("default"));
    spinUntil([] { return false; }, 200);
    // Still the single pick from before; the wait above gave wrong ones time to arrive.
    EXPECT_EQ(picks.seen.size(), 1u);
    // Qt keeps named connections in a process-wide table, so this one has to be removed by name.
    QDBusConnection::disconnectFromBus(other.name());
}

TEST(DesktopNotifications, WithdrawsNoticesIncludingOnesNotYetShown) {
    FakeDesktop desktop({"--notifications", "--notification-actions"});
    DesktopNotifications notifications(desktop.sessionBus().connect("session"), "Kelo",
                                       "app.kelo.Kelo");
    Outcome outcome;
    notifications.notify({1, "Ends in 5 minutes", "", kExtend}, outcome.recorder());
    ASSERT_TRUE(spinUntil([&] { return desktop.notices().size() == 1; }));
    // Time for the server's reply to be read, so that close(1) takes the path of a notice already
    // known to be shown.
    spinUntil([] { return false; }, 100);
    notifications.close(1);
    ASSERT_TRUE(spinUntil([&] { return desktop.closedNotices().size() == 1; }));
    EXPECT_EQ(desktop.closedNotices(), QStringList{"Ends in 5 minutes"});

    // Closed while the server has not yet answered: withdrawn as soon as it is shown.
    notifications.notify({2, "Second warning", "", kExtend}, outcome.recorder());
    // No events are processed between notify() and close(), so the reply cannot have been handled
    // yet and the withdrawal must be remembered until it is.
    notifications.close(2);
    // Numbers that name nothing (any more) are ignored.
    notifications.close(1);
    notifications.close(77);
    notifications.notify({3, "Stopped", "", {}}, outcome.recorder());
    ASSERT_TRUE(spinUntil([&] { return desktop.closedNotices().size() == 2; }));
    // Leaves time for a surplus withdrawal, for instance from the repeated close(1) or the unknown
    // 77, to show up in the list.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(desktop.closedNotices(), QStringList({"Ends in 5 minutes", "Second warning"}));
    // Number 2 was shown and then withdrawn rather than suppressed, so all three notices were
    // recorded.
    EXPECT_EQ(desktop.notices().size(), 3);
    EXPECT_EQ(outcome.reasons, QStringList{});
}

} // namespace
} // namespace kelo
