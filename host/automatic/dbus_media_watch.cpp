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
// A player that does not answer in this time is taken as not playing until it signals.
constexpr int kAskTimeoutMs = 3000;

QString statusOf(const QVariant& value) {
    QVariant inner = value;
    if (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    return inner.typeId() == QMetaType::QString ? inner.toString() : QString();
}
} // namespace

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
    bus_.connect(QString(), kPlayerPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
    listNames();
}

void DBusMediaWatch::ask(QDBusMessage question, std::function<void(const QDBusMessage&)> answered) {
    queued_.emplace_back(std::move(question), std::move(answered));
    askNext();
}

void DBusMediaWatch::askNext() {
    while (asking_ < kMaxAsking && !queued_.empty()) {
        auto [question, answered] = std::move(queued_.front());
        queued_.pop_front();
        ++asking_;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(question, kAskTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, answered = std::move(answered)](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    --asking_;
                    answered(w->reply());
                    askNext();
                });
    }
}

void DBusMediaWatch::listNames() {
    ask(QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                       QStringLiteral("ListNames")),
        [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            for (const QString& name : reply.arguments().constFirst().toStringList())
                if (isPlayerName(name.toStdString()))
                    askOwner(name);
        });
}

void DBusMediaWatch::askOwner(const QString& name) {
    QDBusMessage question = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                           QStringLiteral("GetNameOwner"));
    question << name;
    ask(std::move(question), [this, name](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return; // gone already
        if (players_.appeared(name.toStdString(),
                              reply.arguments().constFirst().toString().toStdString()))
            askStatus(name);
    });
}

void DBusMediaWatch::askStatus(const QString& destination) {
    QDBusMessage question = QDBusMessage::createMethodCall(destination, kPlayerPath, kProperties,
                                                           QStringLiteral("Get"));
    question << kPlayerInterface << kPlaybackStatus;
    ask(std::move(question), [this, destination](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const std::string status = statusOf(reply.arguments().constFirst()).toStdString();
        // Asked of a player's name, or of its owner when it only said the status changed.
        if (destination.startsWith(QLatin1Char(':')))
            players_.setStatusOfOwner(destination.toStdString(), status);
        else
            players_.setStatus(destination.toStdString(), status);
        scheduleTell();
    });
}

void DBusMediaWatch::nameOwnerChanged(const QString& name, const QString& oldOwner,
                                      const QString& newOwner) {
    if (!isPlayerName(name.toStdString()))
        return;
    if (!oldOwner.isEmpty())
        players_.left(name.toStdString());
    if (!newOwner.isEmpty() && players_.appeared(name.toStdString(), newOwner.toStdString()))
        askStatus(name);
    scheduleTell();
}

void DBusMediaWatch::propertiesChanged(const QDBusMessage& message) {
    const QString owner = message.service();
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != kPlayerInterface ||
        !players_.ownsPlayer(owner.toStdString()))
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(args.at(1));
    if (const auto it = changed.constFind(kPlaybackStatus); it != changed.constEnd()) {
        players_.setStatusOfOwner(owner.toStdString(), statusOf(it.value()).toStdString());
        scheduleTell();
        return;
    }
    // Invalidated instead of sent: ask the player (under its owner's name, which answers for
    // every player name it holds).
    if (args.size() >= 3 && qdbus_cast<QStringList>(args.at(2)).contains(kPlaybackStatus))
        askStatus(owner);
}

void DBusMediaWatch::scheduleTell() {
    if (!coalesce_->isActive())
        coalesce_->start();
}

void DBusMediaWatch::tell() {
    MediaSummary now = players_.summary();
    if (now == told_)
        return;
    told_ = std::move(now);
    emit changed();
}

} // namespace kelo
