#pragma once

#include "control/caller_holds.h"
#include "control/control_relay.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QVariantMap>

#include <functional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace kelo {

// Scripting Kelo over the session bus: the app.kelo.Kelo1 interface beside
// org.freedesktop.Application on Kelo's object. Every method answers later (the controller
// in the UI decides, or the power services grant a command's hold), so the event loop never
// waits for it. A start with "bound" is a command's hold (CallerHolds), apart from the person's
// run; any other start or stop goes to the person's run (ControlRelay). Every caller is watched
// while it has something waiting or held: when it leaves the bus, its holds end and its
// requests still waiting are withdrawn.
class ControlAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.kelo.Kelo1")
public:
    // What keeps the system and the display awake now, as names ("logind", "xscreensaver").
    struct HeldBy {
        QStringList system;
        QStringList display;
    };
    using HeldByReader = std::function<HeldBy()>;
    // The holds Kelo keeps by itself for the automatic rules, by name ("media playing").
    using AutomaticReader = std::function<QStringList()>;

    // Add to the exported object before it is registered, so StateChanged reaches the bus.
    // `heldBy` (may be empty) adds held_system and held_display to the status, `automatic`
    // (may be empty) the list "automatic".
    ControlAdaptor(QObject* object, QDBusConnection bus, ControlRelay& relay, CallerHolds& holds,
                   HeldByReader heldBy = {}, AutomaticReader automatic = {});

    static constexpr const char* kInterface = "app.kelo.Kelo1";

    // Signals the status now; for changes the adaptor does not see itself (automatic holds).
    void announceState();

public slots:
    void Start(uint seconds, const QVariantMap& options, const QDBusMessage& message);
    void Stop(const QDBusMessage& message);
    QVariantMap GetStatus(const QDBusMessage& message);

signals:
    void StateChanged(const QVariantMap& status);

private:
    void watch(const QString& caller);

    QDBusConnection bus_;
    ControlRelay& relay_;
    CallerHolds& holds_;
    HeldByReader heldBy_;
    AutomaticReader automatic_;
    QDBusServiceWatcher* callers_;
};

// The dictionary GetStatus answers and StateChanged carries; `commands` names the commands
// whose holds keep the computer awake.
QVariantMap statusDictionary(const ControlSnapshot& snapshot, const QStringList& commands);
// The same with what holds it, where the adaptor knows.
QVariantMap statusWithHeldBy(const ControlSnapshot& snapshot, const QStringList& commands,
                             const ControlAdaptor::HeldByReader& heldBy,
                             const ControlAdaptor::AutomaticReader& automatic = {});

// Whether `caller` is still on the bus; callable from any thread.
bool callerOnBus(QDBusConnection bus, const QString& caller);

} // namespace kelo
