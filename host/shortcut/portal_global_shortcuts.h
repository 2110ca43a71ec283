#pragma once

#include "shortcut/global_shortcut.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

class QDBusMessage;

namespace kelo {

// One entry of the portal's shortcut lists, a(sa{sv}): its id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// The shortcut through the desktop portal's GlobalShortcuts: a session of Kelo's own with one
// shortcut, the keys as its preferred trigger (the desktop may let the person choose others),
// the presses from `Activated`. New keys close the session and bind them in a new one; a
// suspension keeps the session.
// Every call is asynchronous; a request the person turns down leaves the keys unavailable.
// The desktop decides which keys are really bound: its text of them comes with the binding and
// again in `ShortcutsChanged` whenever the person changes them in its settings.
class PortalGlobalShortcuts final : public QObject, public GlobalShortcut {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";

    PortalGlobalShortcuts(QDBusConnection bus, const QString& description,
                          QObject* parent = nullptr);
    ~PortalGlobalShortcuts() override;

    void set(const std::optional<KeyChord>& chord) override;
    // Binding the keys again in a new session would ask the person again each time: the keys
    // stay bound, and what is pressed meanwhile is dropped by the caller.
    void suspend() override {}
    void resume(const KeyChord&) override {}
    void setListeners(Pressed pressed, OutcomeListener outcome) override;
    std::string means() const override { return "portal"; }

    // Whether a running portal offers GlobalShortcuts (its `version` can be read); waits at
    // most `timeoutMs`, and starts no portal that is not running.
    static bool offered(const QDBusConnection& bus, int timeoutMs = 1000);

    static constexpr int kCallTimeoutMs = 5000;
    // The most entries of a shortcut list looked at: Kelo binds one, the rest is not ours.
    static constexpr int kMaxListedShortcuts = 64;
    // The longest text of bound keys shown.
    static constexpr std::size_t kMaxTriggerChars = 40;

private slots:
    void requestAnswered(const QDBusMessage& message);
    void activated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

private:
    enum class Step { CreateSession, BindShortcuts };
    // Calls `method` with a fresh handle token, following its Request's Response.
    void request(Step step, QList<QVariant> arguments, QVariantMap options);
    void bind(quint64 generation);
    void closeSession();
    void report(const ShortcutOutcome& outcome);
    // What a shortcut list (a BindShortcuts result, a change) says of Kelo's shortcut.
    std::optional<ShortcutOutcome> outcomeOf(const QVariant& shortcuts) const;

    QDBusConnection bus_;
    QString description_;
    std::optional<KeyChord> chord_;
    QString session_;
    // The Request awaited, its step and the `set` it belongs to.
    QString pendingPath_;
    Step pendingStep_ = Step::CreateSession;
    quint64 pendingGeneration_ = 0;
    quint64 generation_ = 0;
    quint64 tokens_ = 0;
    bool registered_ = false;
    Pressed pressed_;
    OutcomeListener outcome_;
};

} // namespace kelo

Q_DECLARE_METATYPE(kelo::PortalShortcut)
