/*
 * Binds one global shortcut through the desktop portal and reports which keys the desktop granted.
 * A call to set closes the old session and requests a new one; its Response leads to bind, whose
 * own Response gives the outcome. Both steps go through request, which keeps one awaited Request
 * path in pendingPath_, and requestAnswered takes only the Response for that path and the current
 * generation_. Once bound, activated passes on presses and shortcutsChanged reports later changes,
 * both only for the current session_.
 */
#include "shortcut/portal_global_shortcuts.h"

#include "core/clean_text.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace kelo {

namespace {
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// The same id is sent when binding and looked for in shortcut lists and in `Activated`, so the
// three uses must agree.
const QString kShortcutId = QStringLiteral("toggle");

using State = ShortcutOutcome::State;
using Reason = ShortcutOutcome::Reason;

QString service() {
    return QString::fromUtf8(PortalGlobalShortcuts::kService);
}
QString path() {
    return QString::fromUtf8(PortalGlobalShortcuts::kPath);
}

// Kelo's entry of a shortcut list, a(sa{sv}), reading no further than the first few entries.
std::optional<PortalShortcut> ourShortcut(const QVariant& value) {
    // A missing list arrives as an invalid variant and ends here. The signature is checked next
    // because reading an argument as a type it does not hold would fail part-way.
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument list = value.value<QDBusArgument>();
    if (list.currentSignature() != QStringLiteral("a(sa{sv})"))
        return std::nullopt;
    list.beginArray();
    std::optional<PortalShortcut> ours;
    // Stops at the first entry with our id, or after kMaxListedShortcuts entries, so a long list
    // from the bus costs a bounded amount of work. An entry at position 65 would not be found.
    for (int read = 0; !ours && !list.atEnd() && read < PortalGlobalShortcuts::kMaxListedShortcuts;
         ++read) {
        PortalShortcut shortcut;
        list >> shortcut;
        if (shortcut.id == kShortcutId)
            ours = std::move(shortcut);
    }
    // Ends the reading of the array, also part-way: it holds what was read.
    list.endArray();
    return ours;
}
} // namespace

// The order of the fields makes the wire type (sa{sv}); the reading operator below has to follow
// the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, const QString& description,
                                             QObject* parent)
    : QObject(parent), bus_(std::move(bus)), description_(description) {
    // The list's D-Bus signature is built from that of its element, so both types must be known
    // before bind sends a list or its signature can be formed.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    bus_.connect(service(), path(), QString::fromUtf8(kInterface), QStringLiteral("Activated"),
                 this, SLOT(activated(QDBusMessage)));
    bus_.connect(service(), path(), QString::fromUtf8(kInterface),
                 QStringLiteral("ShortcutsChanged"), this, SLOT(shortcutsChanged(QDBusMessage)));
}

// Closing the session gives the keys back to the desktop. The call is only sent, with no waiting
// for a reply.
PortalGlobalShortcuts::~PortalGlobalShortcuts() {
    closeSession();
}

bool PortalGlobalShortcuts::offered(const QDBusConnection& bus, int timeoutMs) {
    const QDBusConnectionInterface* names = bus.interface();
    // Checked before the property call, because a method call to a name without an owner could
    // start the service.
    if (!names || !names->isServiceRegistered(service()).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        service(), path(), QStringLiteral("org.freedesktop.DBus.Properties"), "Get");
    get << QString::fromUtf8(kInterface) << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    // Properties.Get wraps its value in a variant, hence the cast to QDBusVariant first. An error
    // reply, an empty one or a value that is no number all count as not offered.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt() >= 1;
}

void PortalGlobalShortcuts::setListeners(Pressed pressed, OutcomeListener outcome) {
    pressed_ = std::move(pressed);
    outcome_ = std::move(outcome);
}

// Has no generation check of its own: callers must make sure that the answer belongs to the
// current request or session before they call it.
void PortalGlobalShortcuts::report(const ShortcutOutcome& outcome) {
    registered_ = outcome.state == State::Registered;
    if (outcome_)
        outcome_(outcome);
}

void PortalGlobalShortcuts::closeSession() {
    if (session_.isEmpty())
        return;
    bus_.asyncCall(QDBusMessage::createMethodCall(service(), session_, kSessionInterface,
                                                  QStringLiteral("Close")),
                   kCallTimeoutMs);
    // With the handle cleared, signals that still arrive for the old session no longer match, and
    // a second call does nothing.
    session_.clear();
}

void PortalGlobalShortcuts::set(const std::optional<KeyChord>& chord) {
    // Makes answers to earlier requests stale before the old session is closed and a new one asked
    // for.
    ++generation_;
    chord_ = chord;
    // A session binds its shortcuts once: other keys need a new one.
    closeSession();
    // Presses are dropped from here until the new keys are bound. No outcome is reported for this
    // gap when a chord follows.
    registered_ = false;
    if (!chord) {
        pendingPath_.clear();
        report({});
        return;
    }
    QVariantMap options;
    // Each set gets its own session name, the third one "kelo_session_3", so a new session does
    // not collide with one still closing.
    options.insert(QStringLiteral("session_handle_token"),
                   QStringLiteral("kelo_session_%1").arg(generation_));
    request(Step::CreateSession, {}, options);
}

void PortalGlobalShortcuts::request(Step step, QList<QVariant> arguments, QVariantMap options) {
    // The Response's path is known before the call: follow it first, so no answer is missed.
    const QString token = QStringLiteral("kelo%1").arg(++tokens_);
    // The portal builds the Request path from the caller's unique bus name without ":" and with
    // "." as "_", followed by the token. For ":1.42" and token "kelo7" the path ends in
    // "/request/1_42/kelo7".
    QString sender = bus_.baseService().mid(1);
    sender.replace(u'.', u'_');
    pendingPath_ =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // Step and generation are noted before the call goes out, since requestAnswered has nothing
    // else to tell which of the two answers it holds.
    pendingStep_ = step;
    pendingGeneration_ = generation_;
    bus_.connect(service(), pendingPath_, kRequestInterface, QStringLiteral("Response"), this,
                 SLOT(requestAnswered(QDBusMessage)));
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(
        service(), path(), QString::fromUtf8(kInterface),
        step == Step::CreateSession ? QStringLiteral("CreateSession")
                                    : QStringLiteral("BindShortcuts"));
    // The options map is the last argument of both portal methods, so callers pass only what
    // stands before it.
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    const quint64 generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Only a failed call is handled here; a good reply merely says that the Request exists.
        // The timeout thus covers the call, while the person may take longer to answer, as the
        // Response is a separate signal.
        if (watcher->isError() && generation == generation_) {
            pendingPath_.clear();
            report({State::Unavailable, Reason::Refused});
        }
    });
}

void PortalGlobalShortcuts::requestAnswered(const QDBusMessage& message) {
    // A Request answers once, so its subscription ends here, also for a stale answer; otherwise
    // each set would leave subscriptions behind.
    bus_.disconnect(service(), message.path(), kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(requestAnswered(QDBusMessage)));
    if (message.path() != pendingPath_ || pendingGeneration_ != generation_)
        return;
    // Must come before bind, which stores the path of the next request here. Clearing it later
    // would make that request's Response look stale.
    pendingPath_.clear();
    const QList<QVariant> arguments = message.arguments();
    // value() gives an invalid variant for a missing argument, so a message without arguments
    // reads as response 0 with no results. It then ends as Refused when creating the session, or
    // as Taken when binding.
    const uint response = arguments.value(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.value(1));
    if (response != 0) {
        // 1: the person turned it down; 2: the desktop ended it.
        report({State::Unavailable, Reason::Refused});
        return;
    }
    if (pendingStep_ == Step::CreateSession) {
        // The handle is read as a string, though bind has to send it back as an object path.
        session_ = results.value(QStringLiteral("session_handle")).toString();
        if (session_.isEmpty()) {
            report({State::Unavailable, Reason::Refused});
            return;
        }
        bind(generation_);
        return;
    }
    // Nothing bound for Kelo's id: the desktop would not give it these keys.
    report(outcomeOf(results.value(QStringLiteral("shortcuts")))
               .value_or(ShortcutOutcome{State::Unavailable, Reason::Taken, {}}));
}

// Gives nothing when our id is not in the list and leaves the meaning to the caller:
// requestAnswered takes it as Taken, shortcutsChanged ignores it.
std::optional<ShortcutOutcome> PortalGlobalShortcuts::outcomeOf(const QVariant& shortcuts) const {
    const std::optional<PortalShortcut> ours = ourShortcut(shortcuts);
    if (!ours)
        return std::nullopt;
    const QVariant trigger = ours->properties.value(QStringLiteral("trigger_description"));
    // A desktop that does not tell binds what was asked for.
    if (!trigger.isValid())
        return ShortcutOutcome{State::Registered, Reason::None, {}};
    const QString raw = trigger.toString();
    // A description that is there but blank means no keys are bound, unlike a missing one above.
    // Text that is present is cleaned and limited to kMaxTriggerChars before it is handed on for
    // display.
    if (raw.trimmed().isEmpty())
        return ShortcutOutcome{State::Unavailable, Reason::Removed, {}};
    return ShortcutOutcome{State::Registered, Reason::None,
                           cleanText(raw.toStdString(), kMaxTriggerChars)};
}

void PortalGlobalShortcuts::bind(quint64 generation) {
    // Needs the session_ that requestAnswered has just stored, and a chord from the current set.
    if (generation != generation_ || !chord_)
        return;
    QVariantMap properties;
    properties.insert(QStringLiteral("description"), description_);
    properties.insert(QStringLiteral("preferred_trigger"),
                      QString::fromStdString(portalTrigger(*chord_)));
    const QList<PortalShortcut> shortcuts = {{kShortcutId, properties}};
    // The session must be wrapped as QDBusObjectPath: a plain QString would go out as type s,
    // where the portal expects o.
    request(
        Step::BindShortcuts,
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()},
        {});
}

void PortalGlobalShortcuts::activated(const QDBusMessage& message) {
    // (session o, shortcut id s, timestamp t, options a{sv})
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString session = qvariant_cast<QDBusObjectPath>(arguments[0]).path();
    // The registered_ test also drops presses after the person has removed the keys while the
    // session stays open.
    if (registered_ && session == session_ && arguments[1].toString() == kShortcutId && pressed_)
        pressed_();
}

void PortalGlobalShortcuts::shortcutsChanged(const QDBusMessage& message) {
    // (session o, shortcuts a(sa{sv})); while keys are being bound, their answer tells.
    const QList<QVariant> arguments = message.arguments();
    // Applies only to a session with no request pending, so a change signal can't report an
    // outcome ahead of the binding's own answer.
    if (arguments.size() < 2 || session_.isEmpty() || !pendingPath_.isEmpty())
        return;
    if (qvariant_cast<QDBusObjectPath>(arguments[0]).path() != session_)
        return;
    // The outcome can go either way during one session: a blank trigger reports Removed and stops
    // presses, and a later one with text reports Registered and lets them through again.
    if (const std::optional<ShortcutOutcome> outcome = outcomeOf(arguments[1]))
        report(*outcome);
}

} // namespace kelo
