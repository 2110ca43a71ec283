#pragma once

#include "control/control_relay.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QVariantMap>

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
    // Add to the exported object before it is registered, so StateChanged reaches the bus.
    ControlAdaptor(QObject* object, QDBusConnection bus, ControlRelay& relay);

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
    QDBusServiceWatcher* boundCallers_;
};

// The dictionary GetStatus answers and StateChanged carries.
QVariantMap statusDictionary(const ControlSnapshot& snapshot);

} // namespace kelo
