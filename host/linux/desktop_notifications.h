#pragma once

#include "notifier.h"

#include <QDBusConnection>
#include <QObject>

namespace kelo {

// Notices through the desktop's notification service (org.freedesktop.Notifications) on the
// session bus. Every call is asynchronous: a slow or absent service never holds up the GUI.
// A new notice replaces the previous one while that is still on screen.
class DesktopNotifications final : public QObject, public Notifier {
    Q_OBJECT
public:
    DesktopNotifications(QDBusConnection sessionBus, QString applicationName, QString desktopEntry,
                         QObject* parent = nullptr);

    void notify(const QString& summary, const QString& body, Undelivered undelivered) override;

    static constexpr int kCallTimeoutMs = 10000;

private:
    QDBusConnection bus_;
    QString applicationName_;
    QString desktopEntry_;
    quint32 lastId_ = 0;
};

} // namespace kelo
