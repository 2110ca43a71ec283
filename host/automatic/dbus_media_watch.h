#pragma once

#include "automatic/media_players.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <utility>

class QTimer;

namespace kelo {

// Follows the MPRIS players on a bus: the names there at the start, then NameOwnerChanged for
// players that come and go and PropertiesChanged for their PlaybackStatus; nothing is polled.
// changed() says the summary differs from the one last told, at most once per kCoalesce, so a
// player that floods its signals costs one look at the summary per interval. At most
// kMaxAsking questions to the bus and the players wait for their answers at a time (a bus
// refuses a connection too many), the rest queue.
class DBusMediaWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr int kCoalesceMs = 250;
    static constexpr int kMaxAsking = 16;

    explicit DBusMediaWatch(QDBusConnection bus, QObject* parent = nullptr);

    MediaSummary summary() const { return told_; }

signals:
    void changed();

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);

private:
    // Sends `question` when fewer than kMaxAsking wait; `answered` gets the reply (or error).
    void ask(QDBusMessage question, std::function<void(const QDBusMessage&)> answered);
    void askNext();
    void listNames();
    void askOwner(const QString& name);
    // The PlaybackStatus of a player's name, or of every name an owner (":1.5") holds.
    void askStatus(const QString& destination);
    void scheduleTell();
    void tell();

    QDBusConnection bus_;
    MediaPlayers players_;
    MediaSummary told_;
    QTimer* coalesce_;
    std::deque<std::pair<QDBusMessage, std::function<void(const QDBusMessage&)>>> queued_;
    int asking_ = 0;
};

} // namespace kelo
