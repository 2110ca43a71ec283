/*
 * Exercises PortalGlobalShortcuts against a fake desktop portal on a private bus. Setting keys
 * creates a session and then binds the shortcut in it; each of the two calls returns a request
 * path at once, and its result follows later as a Response signal on that path. After that the
 * fake can send activations and key changes for any session and id, and the client must react only
 * to its own. Outcomes pile up in one list over a whole test, so the tests wait for a running
 * total and spin for a while longer where nothing more may arrive.
 */
#include "private_bus.h"
#include "shortcut/portal_global_shortcuts.h"
#include "spin_until.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace kelo {
namespace {

using testing::PrivateBus;
using State = ShortcutOutcome::State;
using Reason = ShortcutOutcome::Reason;

const QString kRequest = "org.freedesktop.portal.Request";

// A session of the fake portal: records that it was closed.
class FakeSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    bool closed = false;
public slots:
    void Close() { closed = true; }
};

// The portal's GlobalShortcuts as a newer xdg-desktop-portal offers it, answering each request
// through its Request's Response signal as the real one does.
class FakeGlobalShortcuts final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakeGlobalShortcuts(QDBusConnection bus) : bus_(std::move(bus)) {}
    // Sessions outlive their Close call, so that tests can still read the closed flag; they are
    // freed only here.
    ~FakeGlobalShortcuts() override { qDeleteAll(sessions); }
    uint version() const { return 1; }

    // What the next BindShortcuts answers: 0 bound, 1 turned down by the person.
    uint bindResponse = 0;
    // The request still succeeds with response 0, but its list of shortcuts is empty.
    bool bindsNothing = false;
    // The desktop's text of the keys it binds; none told when invalid.
    QVariant boundTrigger = QString("as asked");
    QStringList triggers;
    std::vector<FakeSession*> sessions;
    QString lastSession;

    // Session and id are free to choose, so that tests can also send activations that are not
    // meant for the client.
    void activate(const QString& session, const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                       "org.freedesktop.portal.GlobalShortcuts", "Activated");
        // Wrapped as QDBusObjectPath so that the argument goes out with the D-Bus type of an
        // object path, not as a string.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(7)
               << QVariantMap{};
        bus_.send(signal);
    }

    // The person changed the keys in the desktop's settings.
    void change(const QString& session, const QList<PortalShortcut>& shortcuts) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                         "org.freedesktop.portal.GlobalShortcuts",
                                                         "ShortcutsChanged");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(shortcuts);
        bus_.send(signal);
    }

public slots:
    // Returns the path of the request, not of the session. The session's path is sent later as
    // session_handle in the results, and only then does the client learn it from the portal.
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        const QString sessionPath = "/org/freedesktop/portal/desktop/session/" + sender() + "/" +
                                    options.value("session_handle_token").toString();
        auto* session = new FakeSession;
        sessions.push_back(session);
        // Exported at its own path, so that the client's Close call reaches exactly this session
        // and sets its flag.
        bus_.registerObject(sessionPath, session, QDBusConnection::ExportAllSlots);
        lastSession = sessionPath;
        return answerLater(options, 0, {{"session_handle", sessionPath}});
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath&, const QList<kelo::PortalShortcut>& list,
                                  const QString&, const QVariantMap& options) {
        // Kept as id and trigger in one string, such as "toggle=CTRL+ALT+k", so that a test checks
        // both at once.
        for (const PortalShortcut& shortcut : list)
            triggers << shortcut.id + "=" +
                            shortcut.properties.value("preferred_trigger").toString();
        // An invalid boundTrigger leaves the trigger_description entry out altogether, whereas an
        // empty string sends the entry with empty text. The client treats the two differently, so
        // they must not be merged.
        QList<PortalShortcut> bound;
        if (!bindsNothing)
            for (const PortalShortcut& shortcut : list)
                bound.append({shortcut.id, boundTrigger.isValid()
                                               ? QVariantMap{{"trigger_description", boundTrigger}}
                                               : QVariantMap{}});
        return answerLater(options, bindResponse, {{"shortcuts", QVariant::fromValue(bound)}});
    }

private:
    // Turns the caller's unique bus name into a path element: ":1.42" loses its colon and becomes
    // "1_42". It works only while a D-Bus call is being handled, because message() refers to that
    // call.
    QString sender() const {
        QString name = message().service().mid(1);
        return name.replace('.', '_');
    }
    QDBusObjectPath answerLater(const QVariantMap& options, uint response, QVariantMap results) {
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender() + "/" +
                             options.value("handle_token").toString();
        // The delay lets the method's own reply go out before the Response signal. The values are
        // captured by copy because the call has long returned when the timer fires, and passing
        // this as context cancels the timer if the fake is destroyed first.
        QTimer::singleShot(20, this, [this, path, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(path, kRequest, "Response");
            signal << response << results;
            bus_.send(signal);
        });
        return QDBusObjectPath(path);
    }

    QDBusConnection bus_;
};

class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.registerService("org.freedesktop.portal.Desktop"));
        // Exporting the properties as well makes version readable over the bus; slots alone would
        // not.
        ASSERT_TRUE(service_.registerObject("/org/freedesktop/portal/desktop", &fake_,
                                            QDBusConnection::ExportAllSlots |
                                                QDBusConnection::ExportAllProperties));
        shortcut_.setListeners(
            [this] { ++presses_; },
            [this](const ShortcutOutcome& outcome) { outcomes_.push_back(outcome); });
    }

    // A wait that gives up returns Unavailable with Invalid, a pair that no test here expects, so
    // a missing outcome cannot pass for an earlier one.
    ShortcutOutcome settle(std::size_t count) {
        spinUntil([&] { return outcomes_.size() >= count; });
        return outcomes_.size() < count ? ShortcutOutcome{State::Unavailable, Reason::Invalid}
                                        : outcomes_.back();
    }

    static KeyChord chord(const char* text) { return std::get<KeyChord>(parseKeyChord(text)); }

    // The fake copies the service connection and the shortcut uses the client's, so both come
    // after them. Being destroyed in reverse order, the shortcut goes while the fake and the bus
    // still exist.
    PrivateBus bus_;
    QDBusConnection service_ = bus_.connect("portal");
    QDBusConnection client_ = bus_.connect("kelo");
    FakeGlobalShortcuts fake_{service_};
    PortalGlobalShortcuts shortcut_{client_, "Start or stop Kelo"};
    int presses_ = 0;
    std::vector<ShortcutOutcome> outcomes_;
};

TEST_F(PortalTest, BindsTheKeysAsThePreferredTriggerAndHearsItsSessionsActivations) {
    shortcut_.set(chord("Ctrl+Alt+K"));
    EXPECT_EQ(settle(1).state, State::Registered);
    EXPECT_EQ(fake_.triggers, QStringList{"toggle=CTRL+ALT+k"});
    // Kept now because the next set creates another session and overwrites lastSession.
    const QString first = fake_.lastSession;

    fake_.activate(first, "toggle");
    ASSERT_TRUE(spinUntil([&] { return presses_ == 1; }));
    // One detail is wrong in each of these two: first the id within the right session, then the
    // session with the right id.
    fake_.activate(first, "other");
    fake_.activate("/org/freedesktop/portal/desktop/session/x/other", "toggle");
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(presses_, 1);

    // Other keys: the old session closes, a new one binds them.
    shortcut_.set(chord("Meta+F5"));
    EXPECT_EQ(settle(2).state, State::Registered);
    EXPECT_EQ(fake_.triggers.last(), "toggle=LOGO+F5");
    ASSERT_EQ(fake_.sessions.size(), 2u);
    EXPECT_TRUE(spinUntil([&] { return fake_.sessions[0]->closed; }));
    // The stale activation is sent before the valid one. If it were counted, presses_ would reach
    // 3 within the extra wait instead of staying at 2.
    fake_.activate(first, "toggle");
    fake_.activate(fake_.lastSession, "toggle");
    ASSERT_TRUE(spinUntil([&] { return presses_ == 2; }));
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(presses_, 2) << "the closed session's activation is not ours";

    shortcut_.set(std::nullopt);
    EXPECT_EQ(settle(3).state, ShortcutOutcome{}.state);
    EXPECT_TRUE(spinUntil([&] { return fake_.sessions[1]->closed; }));
}

TEST_F(PortalTest, AShortcutThePersonTurnsDownOrThePortalBindsNotIsUnavailable) {
    // A response other than 0 is reported as Refused. Further down the response is 0 but the list
    // lacks our shortcut, which is reported as Taken.
    fake_.bindResponse = 1;
    shortcut_.set(chord("Ctrl+Alt+K"));
    EXPECT_EQ(settle(1).reason, Reason::Refused);

    fake_.bindResponse = 0;
    fake_.bindsNothing = true;
    shortcut_.set(chord("Ctrl+Alt+K"));
    EXPECT_EQ(settle(2).reason, Reason::Taken);
}

TEST_F(PortalTest, TellsTheKeysTheDesktopBoundAndFollowsThePersonsChanges) {
    fake_.boundTrigger = QString("Meta+K");
    shortcut_.set(chord("Ctrl+Alt+K"));
    ShortcutOutcome bound = settle(1);
    EXPECT_EQ(bound.state, State::Registered);
    EXPECT_EQ(bound.trigger, "Meta+K");
    const QString ours = fake_.lastSession;
    // Builds the properties of one listed shortcut. The description is always present, so only the
    // trigger text differs between the changes.
    const auto trigger = [](const QVariant& text) {
        return QVariantMap{{"description", "Start or stop Kelo"}, {"trigger_description", text}};
    };

    // Another session's or another id's change is not ours; the next one of ours shows.
    fake_.change("/org/freedesktop/portal/desktop/session/x/other", {{"toggle", trigger("F9")}});
    fake_.change(ours, {{"other", trigger("F10")}});
    // Our entry comes second here, so it has to be found by its id and not by its position.
    fake_.change(ours, {{"other", trigger("F10")}, {"toggle", trigger("Ctrl+Shift+Y")}});
    EXPECT_EQ(settle(2).trigger, "Ctrl+Shift+Y");
    // The wait above ends at the first new outcome, so this one catches any that the two foreign
    // changes might still cause. The total stays at 2: the binding and our own change.
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(outcomes_.size(), 2u);

    // The keys removed in the desktop's settings: nothing works until keys are bound again.
    fake_.change(ours, {{"toggle", trigger("")}});
    const ShortcutOutcome removed = settle(3);
    EXPECT_EQ(removed.state, State::Unavailable);
    EXPECT_EQ(removed.reason, Reason::Removed);
    EXPECT_EQ(removed.trigger, "");
    fake_.activate(ours, "toggle");
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(presses_, 0);

    // Outside text is shown as one short line.
    fake_.change(ours, {{"toggle", trigger(QString("Meta+\u202eK\n") + QString(60, 'x'))}});
    const ShortcutOutcome hostile = settle(4);
    EXPECT_EQ(hostile.state, State::Registered);
    EXPECT_EQ(hostile.trigger, "Meta+K " + std::string(32, 'x') + "\u2026");
    fake_.activate(ours, "toggle");
    EXPECT_TRUE(spinUntil([&] { return presses_ == 1; })) << "bound again, the keys work";

    // Kelo's entry past the first entries a list is read for is not looked for.
    QList<PortalShortcut> crowded;
    // Fills the list up to the limit, so that the toggle entry appended after the loop is the
    // first one beyond it.
    for (int i = 0; i < PortalGlobalShortcuts::kMaxListedShortcuts; ++i)
        crowded.append({QString("other%1").arg(i), trigger("F1")});
    crowded.append({"toggle", trigger("F2")});
    fake_.change(ours, crowded);
    // Without a trigger_description the keys count as bound but untold: Registered with empty
    // text, unlike the empty description above, which meant Removed.
    fake_.change(ours, {{"toggle", {{"description", "Start or stop Kelo"}}}});
    fake_.change(ours, {{"toggle", trigger("F3")}});
    // Four outcomes came before, the crowded list adds none, the change without a description is
    // the fifth and F3 the sixth. Had the crowded list been read to its end, F2 would be the
    // fifth.
    EXPECT_EQ(settle(6).trigger, "F3");
    ASSERT_EQ(outcomes_.size(), 6u) << "the crowded list is not read to its end";
    EXPECT_EQ(outcomes_[4].state, State::Registered) << "a desktop that does not tell";
    EXPECT_EQ(outcomes_[4].trigger, "");

    // A closed session's changes are no longer ours.
    shortcut_.set(std::nullopt);
    // Waits for the seventh outcome, the one that clearing causes, so that the F4 change is sent
    // only after the session was given up.
    settle(7);
    fake_.change(ours, {{"toggle", trigger("F4")}});
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(outcomes_.size(), 7u);
}

TEST_F(PortalTest, KeysTheDesktopBindsWithoutTriggerOrDoesNotDescribeAreTold) {
    struct Case {
        QVariant trigger;
        State state;
        Reason reason;
        std::string shown;
    };
    // Blank text means that no keys were bound. A zero width space is not blank in that sense: it
    // counts as bound, though nothing of it is left to show. The desktop's own wording, such as
    // "Strg+Alt+K", is passed on as it is.
    const Case cases[] = {
        {QVariant(), State::Registered, Reason::None, ""},
        {QString("  "), State::Unavailable, Reason::Removed, ""},
        {QString("\u200b"), State::Registered, Reason::None, ""},
        {QString("Strg+Alt+K"), State::Registered, Reason::None, "Strg+Alt+K"},
    };
    // Outcomes are not cleared between rows, so the number to wait for grows by one with each. The
    // same chord is bound anew each time and has to yield a new outcome.
    std::size_t count = 0;
    for (const Case& c : cases) {
        fake_.boundTrigger = c.trigger;
        shortcut_.set(chord("Ctrl+Alt+K"));
        const ShortcutOutcome outcome = settle(++count);
        EXPECT_EQ(outcome.state, c.state) << c.trigger.toString().toStdString();
        EXPECT_EQ(outcome.reason, c.reason) << c.trigger.toString().toStdString();
        EXPECT_EQ(outcome.trigger, c.shown) << c.trigger.toString().toStdString();
    }
}

TEST(PortalOffer, OnlyARunningPortalWithGlobalShortcutsIsUsed) {
    PrivateBus bus;
    QDBusConnection client = bus.connect("kelo");
    EXPECT_FALSE(PortalGlobalShortcuts::offered(client)) << "no portal";

    // The portal answers from a thread of its own, as a process of its own would.
    QThread portalThread;
    portalThread.start();
    QDBusConnection service = bus.connect("portal");
    ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
    auto* session = new FakeSession; // another interface only, as Debian 12's portal has
    // Qt D-Bus delivers calls in the thread an object lives in, so the object is moved before it
    // is exported. The result of offered is needed at once, while this thread runs no event loop
    // of its own.
    session->moveToThread(&portalThread);
    service.registerObject("/org/freedesktop/portal/desktop", session,
                           QDBusConnection::ExportAllSlots);
    EXPECT_FALSE(PortalGlobalShortcuts::offered(client)) << "no GlobalShortcuts";
    service.unregisterObject("/org/freedesktop/portal/desktop");

    auto* shortcuts = new FakeGlobalShortcuts(service);
    shortcuts->moveToThread(&portalThread);
    service.registerObject("/org/freedesktop/portal/desktop", shortcuts,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    EXPECT_TRUE(PortalGlobalShortcuts::offered(client));
    // Withdrawn first, so that no call can reach an object that is about to be deleted.
    service.unregisterObject("/org/freedesktop/portal/desktop");
    // Both objects belong to the portal's thread, so their deletion is queued there, and before
    // quit ends the event loop that serves it. The wait is needed because a QThread must not be
    // destroyed while it is running.
    QMetaObject::invokeMethod(session, &QObject::deleteLater);
    QMetaObject::invokeMethod(shortcuts, &QObject::deleteLater);
    portalThread.quit();
    portalThread.wait();
}

} // namespace
} // namespace kelo

#include "portal_global_shortcuts_test.moc"
