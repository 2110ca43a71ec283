#include "automatic/dbus_media_watch.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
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

void DBusMediaWatch::listNames() {
    const QDBusMessage ask = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                            QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kAskTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError())
            return;
        for (const QString& name : reply.value())
            if (isPlayerName(name.toStdString()))
                askOwner(name);
    });
}

void DBusMediaWatch::askOwner(const QString& name) {
    QDBusMessage ask = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                      QStringLiteral("GetNameOwner"));
    ask << name;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kAskTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QString> reply = *w;
                if (reply.isError())
                    return; // gone already
                if (players_.appeared(name.toStdString(), reply.value().toStdString()))
                    askStatus(name);
            });
}

void DBusMediaWatch::askStatus(const QString& name) {
    QDBusMessage ask =
        QDBusMessage::createMethodCall(name, kPlayerPath, kProperties, QStringLiteral("Get"));
    ask << kPlayerInterface << kPlaybackStatus;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kAskTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusMessage reply = w->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                    return;
                players_.setStatus(name.toStdString(),
                                   statusOf(reply.arguments().constFirst()).toStdString());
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
    if (args.size() >= 3 && qdbus_cast<QStringList>(args.at(2)).contains(kPlaybackStatus)) {
        QDBusMessage ask =
            QDBusMessage::createMethodCall(owner, kPlayerPath, kProperties, QStringLiteral("Get"));
        ask << kPlayerInterface << kPlaybackStatus;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kAskTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, owner](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusMessage reply = w->reply();
                    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                        return;
                    players_.setStatusOfOwner(
                        owner.toStdString(),
                        statusOf(reply.arguments().constFirst()).toStdString());
                    scheduleTell();
                });
    }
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
