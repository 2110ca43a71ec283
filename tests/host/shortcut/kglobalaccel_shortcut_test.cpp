/*
 * Exercises KGlobalAccelShortcut over a private D-Bus on which a fake object plays KDE's
 * accelerator service. Service and client have a connection each, so calls and signals travel as
 * messages and a test has to spin the event loop before it looks at results. The fake's flags
 * choose its answers and its lists keep what was asked of it, while presses and outcomes come back
 * through the two listeners.
 */
#include "private_bus.h"
#include "shortcut/kglobalaccel_shortcut.h"
#include "spin_until.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QKeySequence>

#include <gtest/gtest.h>

#include <vector>

namespace kelo {
namespace {

using testing::PrivateBus;
using State = ShortcutOutcome::State;
using Reason = ShortcutOutcome::Reason;

// The order matters: component, action, then the texts shown for each. The whole list is compared
// with what doRegister received.
const QStringList kAction = {"app.kelo.Kelo", "toggle", "Kelo", "Start or stop Kelo"};

// KDE's global accelerator service, as far as Kelo uses it.
class FakeKGlobalAccel final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")
public:
    // Combined Qt key codes, modifiers included, that isGlobalShortcutAvailable reports as taken.
    QList<int> heldElsewhere;
    bool failing = false;
    // Like the service when another component holds the key: the action is left without one.
    bool keepsNone = false;
    QList<QStringList> enrolled;
    std::vector<std::pair<QList<int>, uint>> assigned;
    QList<QStringList> unregistered;

public slots:
    void doRegister(const QStringList& actionId) { enrolled << actionId; }
    // The return value is the list of keys the action ends up with, so an empty list means that it
    // got none. The request is recorded either way.
    QList<int> setShortcut(const QStringList&, const QList<int>& keys, uint flags) {
        assigned.emplace_back(keys, flags);
        return keepsNone ? QList<int>{} : keys;
    }
    bool isGlobalShortcutAvailable(int key, const QString&) {
        // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the caller
        // sees only the error.
        if (failing)
            sendErrorReply(QDBusError::Failed, "the service broke");
        return !heldElsewhere.contains(key);
    }
    void unRegister(const QStringList& actionId) { unregistered << actionId; }
};

class KGlobalAccelTest : public ::testing::Test {
protected:
    void SetUp() override {
        qDBusRegisterMetaType<QList<int>>();
        ASSERT_TRUE(service_.registerService("org.kde.kglobalaccel"));
        ASSERT_TRUE(
            service_.registerObject("/kglobalaccel", &fake_, QDBusConnection::ExportAllSlots));
        shortcut_.setListeners(
            [this] { ++presses_; },
            [this](const ShortcutOutcome& outcome) { outcomes_.push_back(outcome); });
    }

    // The count is the total since the test began, not the number of new outcomes, hence 1, 2, 3
    // in successive calls. If the wait gives up, the latest outcome is returned, or a default one
    // if none came.
    ShortcutOutcome settle(std::size_t count) {
        spinUntil([&] { return outcomes_.size() >= count; });
        return outcomes_.empty() ? ShortcutOutcome{} : outcomes_.back();
    }

    // The object path stays Kelo's own whatever component is named, so a foreign name reaches the
    // client on the path it listens to and has to be told apart by the arguments.
    void press(const QString& component, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/component/app_kelo_Kelo", "org.kde.kglobalaccel.Component", "globalShortcutPressed");
        signal << component << action << qlonglong(1234);
        service_.send(signal);
    }

    static KeyChord chord(const char* text) { return std::get<KeyChord>(parseKeyChord(text)); }

    // Declaration order is construction order: the connections need the bus, and the shortcut
    // needs its connection.
    PrivateBus bus_;
    QDBusConnection service_ = bus_.connect("kglobalaccel");
    QDBusConnection client_ = bus_.connect("kelo");
    FakeKGlobalAccel fake_;
    KGlobalAccelShortcut shortcut_{client_, "app.kelo.Kelo", "Kelo", "Start or stop Kelo"};
    int presses_ = 0;
    std::vector<ShortcutOutcome> outcomes_;
};

TEST_F(KGlobalAccelTest, IsFoundOnTheBusAndNamesItsComponentAsTheServiceDoes) {
    EXPECT_TRUE(KGlobalAccelShortcut::present(client_));
    // Only the name is given up and the object stays exported, so presence depends on the name
    // having an owner.
    service_.unregisterService("org.kde.kglobalaccel");
    EXPECT_FALSE(KGlobalAccelShortcut::present(client_));
    EXPECT_EQ(KGlobalAccelShortcut::componentPath("app.kelo.Kelo"), "/component/app_kelo_Kelo");
}

TEST_F(KGlobalAccelTest, SetsTheKeysOfItsActionAndHearsOnlyItsOwnPresses) {
    shortcut_.set(chord("Ctrl+Alt+K"));
    EXPECT_EQ(settle(1).state, State::Registered);
    ASSERT_EQ(fake_.enrolled, QList<QStringList>{kAction});
    ASSERT_EQ(fake_.assigned.size(), 1u);
    const int key = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K)[0].toCombined();
    EXPECT_EQ(fake_.assigned[0].first, QList<int>{key});
    // 6 is 2 | 4, one bit for each of the two flags.
    EXPECT_EQ(fake_.assigned[0].second, 6u) << "SetPresent | NoAutoloading";

    press("app.kelo.Kelo", "toggle");
    ASSERT_TRUE(spinUntil([&] { return presses_ == 1; }));
    press("org.other.App", "toggle");
    press("app.kelo.Kelo", "other");
    // The condition is never true, so this just runs the event loop for 200 ms, giving a wrongly
    // accepted press time to be counted.
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(presses_, 1);

    shortcut_.set(std::nullopt);
    EXPECT_EQ(settle(2).state, ShortcutOutcome{}.state);
    ASSERT_TRUE(spinUntil([&] { return fake_.unregistered.size() == 1; }));
    press("app.kelo.Kelo", "toggle");
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(presses_, 1) << "no presses once cleared";
}

TEST_F(KGlobalAccelTest, KeysAnotherComponentHoldsOrAServiceThatFailsSaySo) {
    fake_.heldElsewhere = {QKeySequence(Qt::META | Qt::Key_F5)[0].toCombined()};
    shortcut_.set(chord("Meta+F5"));
    EXPECT_EQ(settle(1).reason, Reason::Taken);
    EXPECT_TRUE(fake_.assigned.empty()) << "nothing taken from the other component";

    // The keys pass the availability check this time, since only Meta+F5 is held, and the empty
    // answer from setShortcut is what tells that they are taken.
    fake_.keepsNone = true;
    shortcut_.set(chord("Ctrl+Alt+K"));
    EXPECT_EQ(settle(2).reason, Reason::Taken);

    // An error from the service has to be reported as Refused, distinct from keys that someone
    // else holds.
    fake_.failing = true;
    shortcut_.set(chord("Ctrl+Alt+J"));
    const ShortcutOutcome last = settle(3);
    EXPECT_EQ(last.state, State::Unavailable);
    EXPECT_EQ(last.reason, Reason::Refused);
}

} // namespace
} // namespace kelo

#include "kglobalaccel_shortcut_test.moc"
