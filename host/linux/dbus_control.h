#pragma once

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
// in the UI decides), so the event loop never waits for it.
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

    // Add to the exported object before it is registered, so StateChanged reaches the bus.
    // `heldBy` (may be empty) adds held_system and held_display to the status.
    ControlAdaptor(QObject* object, QDBusConnection bus, ControlRelay& relay,
                   HeldByReader heldBy = {});

    static constexpr const char* kInterface = "app.kelo.Kelo1";

public slots:
    void Start(uint seconds, const QVariantMap& options, const QDBusMessage& message);
    void Stop(const QDBusMessage& message);
    QVariantMap GetStatus(const QDBusMessage& message);

signals:
    void StateChanged(const QVariantMap& status);

private:
    QDBusConnection bus_;
    ControlRelay& relay_;
    HeldByReader heldBy_;
    QDBusServiceWatcher* boundCallers_;
};

// The dictionary GetStatus answers and StateChanged carries.
QVariantMap statusDictionary(const ControlSnapshot& snapshot);
// The same with what holds it, where the adaptor knows.
QVariantMap statusWithHeldBy(const ControlSnapshot& snapshot,
                             const ControlAdaptor::HeldByReader& heldBy);

} // namespace kelo
