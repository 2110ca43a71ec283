/*
 * Follows the media players on the session bus and tells when their summary changes. Names come
 * from ListNames and NameOwnerChanged; each new player is asked for its status and identity, and
 * PropertiesChanged keeps both current. The questions are asynchronous and pass through one queue,
 * which limits how many are out at once, in total and for each answerer. What is learned goes into
 * players_, then scheduleTell() gathers a burst of changes and tell() emits changed() if the
 * summary differs from the one last told.
 */
#include "automatic/dbus_media_watch.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <QVariantMap>

namespace kelo {

namespace {
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPlaybackStatus = QStringLiteral("PlaybackStatus");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kIdentity = QStringLiteral("Identity");
// A player that does not answer in this time is taken as not playing until it signals.
constexpr int kAskTimeoutMs = 3000;

// A property's value when it is a string; anything else (a number, an array) is no text.
QString textOf(const QVariant& value) {
    // The reply to Get holds its value inside a QDBusVariant, while a value from a
    // changed-properties map comes bare; unwrapping first lets both take the same path.
    QVariant inner = value;
    if (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    return inner.typeId() == QMetaType::QString ? inner.toString() : QString();
}
} // namespace

// Without a bus connection the object is still usable: nothing is subscribed or asked, so no
// player is ever added and changed() never comes.
DBusMediaWatch::DBusMediaWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), coalesce_(new QTimer(this)) {
    coalesce_->setSingleShot(true);
    coalesce_->setInterval(kCoalesceMs);
    connect(coalesce_, &QTimer::timeout, this, &DBusMediaWatch::tell);
    if (!bus_.isConnected())
        return;
    // Subscribed before the names are listed, so none that comes meanwhile is missed.
    bus_.connect(kBusService, kBusPath, kBusService, QStringLiteral("NameOwnerChanged"), this,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
    // The sender is left open because players come and go; propertiesChanged() sorts out signals
    // from strangers that use the same path.
    bus_.connect(QString(), kPlayerPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
    listNames();
}

// Queues a question and sends it as soon as there is room. `of` is whose share it counts against.
// A non-empty key merges repeats of the same question; with an empty key each one is sent.
void DBusMediaWatch::ask(QDBusMessage question, Answered answered, const QString& of,
                         const QString& key) {
    if (!key.isEmpty()) {
        // Asked already: asked once more when that answer is in, which then tells the newest.
        if (const auto it = askedKeys_.find(key); it != askedKeys_.end()) {
            // The flag asks for one repeat, however often it is set: five invalidations while a
            // status question is out lead to one more question, not five. The answer on its way
            // may be older than the last of them.
            it.value() = true;
            return;
        }
        askedKeys_.insert(key, false);
    }
    queued_.push_back({std::move(question), std::move(answered), of, key});
    askNext();
}

// A name starting with a colon is a connection's unique name and stands for itself. Any other is
// mapped to its owner, so a program holding two player names gets one share for both, not two.
QString DBusMediaWatch::answererOf(const QString& destination) const {
    if (destination.startsWith(QLatin1Char(':')))
        return destination;
    return QString::fromStdString(players_.ownerOf(destination.toStdString()));
}

void DBusMediaWatch::askNext() {
    // The first question whose answerer has room; a hung player's wait behind its own. (The
    // queue is short: a question with a key is in it once.)
    for (auto it = queued_.begin(); asking_ < kMaxAsking && it != queued_.end();) {
        // The bus itself always answers; only the players are held to their share.
        const int share = it->of == kBusService ? kMaxAsking : kMaxAskingOne;
        // An answerer at its limit is stepped over, not waited for, so questions to others further
        // back still go out. Those skipped keep their place and are tried again after the next
        // answer.
        if (askingOf_.value(it->of) >= share) {
            ++it;
            continue;
        }
        Question question = std::move(*it);
        it = queued_.erase(it);
        ++asking_;
        ++askingOf_[question.of];
        // The watcher is a child of this object, and this object is the connection's context, so
        // an answer that comes after destruction calls nothing.
        auto* watcher =
            new QDBusPendingCallWatcher(bus_.asyncCall(question.message, kAskTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, question = std::move(question)](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    // The room is given back before the answer is handled, since handling it may
                    // ask new questions that can then go out at once. Entries at zero are removed,
                    // or askingOf_ would grow with every connection ever asked.
                    --asking_;
                    if (--askingOf_[question.of] <= 0)
                        askingOf_.remove(question.of);
                    question.answered(w->reply());
                    // take() drops the key before the repeat is asked; were it still there, ask()
                    // would only set the flag again and send nothing.
                    if (!question.key.isEmpty() && askedKeys_.take(question.key))
                        ask(question.message, question.answered, question.of, question.key);
                    askNext();
                });
    }
}

// Finds the players that were there before the watch. Should the listing fail, only those whose
// names change owner later are found.
void DBusMediaWatch::listNames() {
    ask(
        QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                       QStringLiteral("ListNames")),
        [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            for (const QString& name : reply.arguments().constFirst().toStringList())
                if (isPlayerName(name.toStdString()))
                    askOwner(name);
        },
        kBusService);
}

// ListNames gives names without owners, but signals arrive under the owner's unique name, so the
// owner is needed to match them. NameOwnerChanged may report the same player meanwhile; status and
// identity are asked only when appeared() returns true.
void DBusMediaWatch::askOwner(const QString& name) {
    QDBusMessage question = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                           QStringLiteral("GetNameOwner"));
    question << name;
    ask(
        std::move(question),
        [this, name](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return; // gone already
            if (players_.appeared(name.toStdString(),
                                  reply.arguments().constFirst().toString().toStdString()))
                askAbout(name);
        },
        kBusService);
}

void DBusMediaWatch::askStatus(const QString& destination) {
    QDBusMessage question = QDBusMessage::createMethodCall(destination, kPlayerPath, kProperties,
                                                           QStringLiteral("Get"));
    question << kPlayerInterface << kPlaybackStatus;
    ask(
        std::move(question),
        [this, destination](const QDBusMessage& reply) {
            // An error or a timeout leaves the status as it was, so a late failure does not wipe
            // out what a signal has told.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            const std::string status = textOf(reply.arguments().constFirst()).toStdString();
            // Asked of a player's name, or of its owner when it only said the status changed.
            if (destination.startsWith(QLatin1Char(':')))
                players_.setStatusOfOwner(destination.toStdString(), status);
            else
                players_.setStatus(destination.toStdString(), status);
            scheduleTell();
        },
        answererOf(destination), destination + QLatin1Char(' ') + kPlaybackStatus);
}

// Works as askStatus() does, but on the root interface, and a failed answer is stored too, as an
// empty identity.
void DBusMediaWatch::askIdentity(const QString& destination) {
    QDBusMessage question = QDBusMessage::createMethodCall(destination, kPlayerPath, kProperties,
                                                           QStringLiteral("Get"));
    question << kRootInterface << kIdentity;
    ask(
        std::move(question),
        [this, destination](const QDBusMessage& reply) {
            // No answer, an error or no text: the player keeps going by its bus name.
            const std::string identity =
                reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                    ? textOf(reply.arguments().constFirst()).toStdString()
                    : std::string();
            if (destination.startsWith(QLatin1Char(':')))
                players_.setIdentityOfOwner(destination.toStdString(), identity);
            else
                players_.setIdentity(destination.toStdString(), identity);
            scheduleTell();
        },
        answererOf(destination), destination + QLatin1Char(' ') + kIdentity);
}

void DBusMediaWatch::askAbout(const QString& name) {
    askStatus(name);
    askIdentity(name);
}

void DBusMediaWatch::nameOwnerChanged(const QString& name, const QString& oldOwner,
                                      const QString& newOwner) {
    if (!isPlayerName(name.toStdString()))
        return;
    // When a name passes straight from one owner to another, both branches run: the old player is
    // removed first, then the new one is added and asked afresh.
    if (!oldOwner.isEmpty())
        players_.left(name.toStdString());
    if (!newOwner.isEmpty() && players_.appeared(name.toStdString(), newOwner.toStdString()))
        askAbout(name);
    scheduleTell();
}

void DBusMediaWatch::propertiesChanged(const QDBusMessage& message) {
    const QString owner = message.service();
    const QList<QVariant> args = message.arguments();
    // The arguments are the interface, the changed values and the names of invalidated properties.
    // The third may be absent, which counts as nothing invalidated.
    if (args.size() < 2 || !players_.ownsPlayer(owner.toStdString()))
        return;
    const QString interface = args.at(0).toString();
    const QVariantMap changed = qdbus_cast<QVariantMap>(args.at(1));
    const auto invalidated = [&args](const QString& property) {
        return args.size() >= 3 && qdbus_cast<QStringList>(args.at(2)).contains(property);
    };
    if (interface == kRootInterface) {
        if (const auto it = changed.constFind(kIdentity); it != changed.constEnd()) {
            players_.setIdentityOfOwner(owner.toStdString(), textOf(it.value()).toStdString());
            scheduleTell();
        } else if (invalidated(kIdentity)) {
            askIdentity(owner);
        }
        return;
    }
    if (interface != kPlayerInterface)
        return;
    if (const auto it = changed.constFind(kPlaybackStatus); it != changed.constEnd()) {
        players_.setStatusOfOwner(owner.toStdString(), textOf(it.value()).toStdString());
        scheduleTell();
        return;
    }
    // Invalidated instead of sent: ask the player (under its owner's name, which answers for
    // every player name it holds).
    if (invalidated(kPlaybackStatus))
        askStatus(owner);
}

// A running timer is not restarted, so a steady stream of signals cannot put off the telling: it
// comes kCoalesceMs after the first change.
void DBusMediaWatch::scheduleTell() {
    if (!coalesce_->isActive())
        coalesce_->start();
}

void DBusMediaWatch::tell() {
    MediaSummary now = players_.summary();
    // Changes that cancel out within the interval stay silent, such as a player that pauses and
    // resumes between two tracks.
    if (now == told_)
        return;
    told_ = std::move(now);
    emit changed();
}

} // namespace kelo
