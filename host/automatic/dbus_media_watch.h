#pragma once

#include "automatic/media_players.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QTimer;

namespace kelo {

// Follows the MPRIS players on a bus: the names there at the start, then NameOwnerChanged for
// players that come and go and PropertiesChanged for their PlaybackStatus and Identity (asked
// once when a player comes; until it answers, or when it cannot, the player goes by its bus
// name); nothing is polled.
// changed() says the summary differs from the one last told, at most once per kCoalesce, so a
// player that floods its signals costs one look at the summary per interval. At most
// kMaxAsking questions to the bus and the players wait for their answers at a time (a bus
// refuses a connection too many), at most kMaxAskingOne of them to one connection, so that a
// player that never answers holds up only itself; the rest queue. A question is not asked again
// while it waits (it is asked once more after its answer instead), so a player that floods its
// signals cannot make the queue grow.
class DBusMediaWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr int kCoalesceMs = 250;
    static constexpr int kMaxAsking = 16;
    static constexpr int kMaxAskingOne = 4;

    explicit DBusMediaWatch(QDBusConnection bus, QObject* parent = nullptr);

    MediaSummary summary() const { return told_; }

signals:
    void changed();

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);

private:
    using Answered = std::function<void(const QDBusMessage&)>;
    // Sends `question` when fewer than kMaxAsking wait; `answered` gets the reply (or error).
    // `of` is the connection that answers (its unique name). A question with a `key` asked while
    // one with the same key waits is asked once more after that one's answer instead.
    void ask(QDBusMessage question, Answered answered, const QString& of, const QString& key = {});
    void askNext();
    void listNames();
    void askOwner(const QString& name);
    // The PlaybackStatus of a player's name, or of every name an owner (":1.5") holds.
    void askStatus(const QString& destination);
    // The Identity of a player's name, or of every name an owner holds.
    void askIdentity(const QString& destination);
    // A player's name came: what it plays and what it calls itself.
    void askAbout(const QString& name);
    void scheduleTell();
    void tell();

    QDBusConnection bus_;
    MediaPlayers players_;
    MediaSummary told_;
    QTimer* coalesce_;
    struct Question {
        QDBusMessage message;
        Answered answered;
        QString of;
        QString key;
    };
    // Who answers a question for `destination`: itself when it is a unique name, else its owner.
    QString answererOf(const QString& destination) const;

    std::deque<Question> queued_;
    // The keys of the questions queued or waiting for their answer: whether to ask again.
    QHash<QString, bool> askedKeys_;
    QHash<QString, int> askingOf_;
    int asking_ = 0;
};

} // namespace kelo
