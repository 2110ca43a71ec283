/*
 * Sends notices through DesktopNotifications to a fake desktop on a private bus and checks what
 * the fake received and which failure reasons came back. notify() only starts the delivery, so
 * each test turns the event loop with spinUntil() before it looks at results. An Outcome collects
 * the reasons through the callback given to notify(); an empty list after a wait stands for
 * successful delivery.
 */
#include "desktop_notifications.h"
#include "private_bus.h"

#include <QCoreApplication>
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
    // Each pass handles events for at most 20 ms, so the condition is looked at again between
    // passes.
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition that became true in the final pass still counts.
    return done();
}

// The callback from recorder() holds a pointer to this object, so an Outcome must neither move nor
// go away while a reason may still arrive.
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
    notifications.notify("Kelo could not keep the computer awake", "Nothing answered.",
                         outcome.recorder());
    notifications.notify("Second", "", outcome.recorder());
    // The fake records a notice as name, title and body joined by bars; the empty body of the
    // second leaves a trailing bar.
    const QStringList expected{"Kelo|Kelo could not keep the computer awake|Nothing answered.",
                               "Kelo|Second|"};
    EXPECT_TRUE(spinUntil([&] { return desktop.notices() == expected; }))
        << desktop.notices().join('\n').toStdString();
    // A condition that never holds makes this a plain 200 ms wait, giving a late failure the time
    // to arrive before the list is checked.
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(outcome.reasons, QStringList{});
}

TEST(DesktopNotifications, SaysWhyWhenTheDesktopCannotShowThem) {
    {
        FakeDesktop desktop; // no notification service
        DesktopNotifications notifications(desktop.sessionBus().connect("session"), "Kelo",
                                           "app.kelo.Kelo");
        Outcome outcome;
        notifications.notify("Kelo could not keep the computer awake", "", outcome.recorder());
        // The answer comes later: the caller never waits for the bus.
        EXPECT_EQ(outcome.reasons, QStringList{});
        // Must stop the test on failure, since first() below needs a non-empty list.
        ASSERT_TRUE(spinUntil([&] { return !outcome.reasons.isEmpty(); }));
        EXPECT_TRUE(outcome.reasons.first().contains("ServiceUnknown"))
            << outcome.reasons.first().toStdString();
    }
    {
        // No connection was opened under this name, so Qt hands back one that is not connected.
        // Even this failure, known at once, has to be reported from the event loop and not inside
        // notify().
        DesktopNotifications notifications(QDBusConnection("absent-session"), "Kelo",
                                           "app.kelo.Kelo");
        Outcome outcome;
        notifications.notify("Kelo could not keep the computer awake", "", outcome.recorder());
        EXPECT_EQ(outcome.reasons, QStringList{});
        ASSERT_TRUE(spinUntil([&] { return !outcome.reasons.isEmpty(); }));
        EXPECT_EQ(outcome.reasons, QStringList{"there is no session bus"});
    }
}

} // namespace
} // namespace kelo
