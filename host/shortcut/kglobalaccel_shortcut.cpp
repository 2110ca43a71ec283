/*
 * Registers one global shortcut with KDE's accelerator service over D-Bus and passes its presses
 * on. A call to set first asks whether the key is free, then assign enrols the action and sets the
 * key, and the answer to that decides the outcome. Each set counts up generation_, and replies
 * carry the number they were asked under, so report can drop those overtaken by a later set.
 * report also keeps registered_, which decides whether a press signal reaches the listener.
 * Listeners should be in place before set, since some outcomes are reported before it returns.
 */
#include "shortcut/kglobalaccel_shortcut.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QKeySequence>

namespace kelo {

namespace {
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString kAction = QStringLiteral("toggle");
// The key given is the one to hold (SetPresent), not one the service saved earlier
// (NoAutoloading).
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

using State = ShortcutOutcome::State;
using Reason = ShortcutOutcome::Reason;
} // namespace

// actionId_ holds component, action, and then the two display names, in that order. The whole list
// goes out with the service calls, and shortcutPressed compares its first two entries, so the
// order must stay.
KGlobalAccelShortcut::KGlobalAccelShortcut(QDBusConnection bus, const QString& component,
                                           const QString& componentName, const QString& actionName,
                                           QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)), actionId_{component, kAction, componentName, actionName} {
    qDBusRegisterMetaType<QList<int>>();
    // The press signal is followed from construction on, before any key is assigned; registered_
    // keeps presses back until a registration has succeeded.
    bus_.connect(QString::fromUtf8(kService), componentPath(component), kComponentInterface,
                 QStringLiteral("globalShortcutPressed"), this,
                 SLOT(shortcutPressed(QDBusMessage)));
}

KGlobalAccelShortcut::~KGlobalAccelShortcut() = default;

// Asks the bus who owns the name, which does not start the service. The interface is null when the
// connection is not open, and that counts as not present.
bool KGlobalAccelShortcut::present(const QDBusConnection& bus) {
    const QDBusConnectionInterface* names = bus.interface();
    return names && names->isServiceRegistered(QString::fromUtf8(kService)).value();
}

// D-Bus object paths allow only ASCII letters, digits and "_" in an element, so other characters
// become "_": "my-app" gives "/component/my_app". Different components can thus share a path, as
// "my.app" would here.
QString KGlobalAccelShortcut::componentPath(const QString& component) {
    QString path = QStringLiteral("/component/");
    for (const QChar c : component)
        path += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' ? c : QChar(u'_');
    return path;
}

void KGlobalAccelShortcut::setListeners(Pressed pressed, OutcomeListener outcome) {
    pressed_ = std::move(pressed);
    outcome_ = std::move(outcome);
}

void KGlobalAccelShortcut::report(quint64 generation, const ShortcutOutcome& outcome) {
    if (generation != generation_)
        return;
    // Set before the listener runs, so a listener that calls set again finds the current state.
    registered_ = outcome.state == State::Registered;
    if (outcome_)
        outcome_(outcome);
}

void KGlobalAccelShortcut::set(const std::optional<KeyChord>& chord) {
    // Counted up before anything else, so replies still on their way for earlier keys no longer
    // match in report.
    const quint64 generation = ++generation_;
    if (!chord) {
        if (registered_) {
            QDBusMessage call = QDBusMessage::createMethodCall(QString::fromUtf8(kService), kPath,
                                                               kInterface, "unRegister");
            call << actionId_;
            // The reply is not waited for: the outcome below is reported at once, whatever the
            // service answers.
            bus_.asyncCall(call, kCallTimeoutMs);
        }
        report(generation, {});
        return;
    }
    // Portable text is the bridge to Qt's key codes. The chord holds a single key, so only the
    // first combination is read; toCombined packs key and modifiers into the one int the service
    // takes.
    const QKeySequence sequence = QKeySequence::fromString(
        QString::fromStdString(portableText(*chord)), QKeySequence::PortableText);
    const int key = sequence.isEmpty() ? 0 : sequence[0].toCombined();
    if (key == 0) {
        report(generation, {State::Unavailable, Reason::Refused});
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(QString::fromUtf8(kService), kPath,
                                                      kInterface, "isGlobalShortcutAvailable");
    ask << key << actionId_[0];
    // The watcher is a child of this object, and the connection has it as context, so no reply
    // runs the lambda after destruction.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation, key] {
        watcher->deleteLater();
        const QDBusPendingReply<bool> available = *watcher;
        // An error and a "no" are told apart as Refused and Taken. report checks the generation by
        // itself, but assign sends calls, so a stale "yes" has to be stopped here.
        if (available.isError())
            report(generation, {State::Unavailable, Reason::Refused});
        else if (!available.value())
            report(generation, {State::Unavailable, Reason::Taken});
        else if (generation == generation_)
            assign(generation, key);
    });
}

void KGlobalAccelShortcut::assign(quint64 generation, int key) {
    QDBusMessage enrol = QDBusMessage::createMethodCall(QString::fromUtf8(kService), kPath,
                                                        kInterface, "doRegister");
    enrol << actionId_;
    // Sent before setShortcut so that the service knows the action when its key arrives; D-Bus
    // keeps the order of messages from one sender to one receiver. This reply is not looked at,
    // the one to setShortcut decides.
    bus_.asyncCall(enrol, kCallTimeoutMs);
    QDBusMessage assignKey = QDBusMessage::createMethodCall(QString::fromUtf8(kService), kPath,
                                                            kInterface, "setShortcut");
    assignKey << actionId_ << QVariant::fromValue(QList<int>{key})
              << (kSetPresent | kNoAutoloading);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(assignKey, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation, key] {
        watcher->deleteLater();
        // The reply lists the keys the action really has now, so success means finding the
        // requested key in it, not merely getting an answer.
        const QDBusPendingReply<QList<int>> held = *watcher;
        if (held.isError())
            report(generation, {State::Unavailable, Reason::Refused});
        else if (!held.value().contains(key))
            // The service keeps a key another component has; the action is left without it.
            report(generation, {State::Unavailable, Reason::Taken});
        else
            report(generation, {State::Registered, Reason::None});
    });
}

void KGlobalAccelShortcut::shortcutPressed(const QDBusMessage& message) {
    // (component s, action s, timestamp x)
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    // The signal covers the component's actions as a whole, so both names must match. Presses that
    // arrive while nothing is registered are dropped.
    if (registered_ && arguments[0].toString() == actionId_[0] &&
        arguments[1].toString() == actionId_[1] && pressed_)
        pressed_();
}

} // namespace kelo
