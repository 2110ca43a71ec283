#pragma once

#include "automatic/media_players.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;
class QTimer;

namespace kelo {

// Follows the MPRIS players on a bus: the names there at the start, then NameOwnerChanged for
// players that come and go and PropertiesChanged for their PlaybackStatus; nothing is polled.
// changed() says the summary differs from the one last told, at most once per kCoalesce, so a
// player that floods its signals costs one look at the summary per interval.
class DBusMediaWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr int kCoalesceMs = 250;

    explicit DBusMediaWatch(QDBusConnection bus, QObject* parent = nullptr);

    MediaSummary summary() const { return told_; }

signals:
    void changed();

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);

private:
    void listNames();
    void askOwner(const QString& name);
    void askStatus(const QString& name);
    void scheduleTell();
    void tell();

    QDBusConnection bus_;
    MediaPlayers players_;
    MediaSummary told_;
    QTimer* coalesce_;
};

} // namespace kelo
