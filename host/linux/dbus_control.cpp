#include "dbus_control.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QMetaType>

#include <utility>

namespace kelo {

namespace {
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

QString errorName(ControlFailure failure) {
    switch (failure) {
    case ControlFailure::AppsWatched:
        return QStringLiteral("app.kelo.Kelo1.Error.AppsWatched");
    case ControlFailure::StartFailed:
        return QStringLiteral("app.kelo.Kelo1.Error.StartFailed");
    case ControlFailure::NotReady:
        break;
    }
    return QStringLiteral("app.kelo.Kelo1.Error.NotReady");
}

// Sends the answer to `call` once the controller has decided.
ControlRelay::Done answerWhenDone(QDBusConnection bus, QDBusMessage call) {
    return [bus, call](const ControlOutcome& outcome) mutable {
        if (!outcome.failure) {
            bus.send(call.createReply());
            return;
        }
        bus.send(call.createErrorReply(errorName(*outcome.failure),
                                       QString::fromStdString(outcome.message)));
    };
}

struct StartOptions {
    std::optional<bool> display;
    bool bound = false;
    QString problem; // empty when the options are good
};

StartOptions readStartOptions(const QVariantMap& options) {
    StartOptions read;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        const QString& name = it.key();
        const bool isBool = it.value().typeId() == QMetaType::Bool;
        if (name != QLatin1String("display") && name != QLatin1String("bound")) {
            read.problem = QStringLiteral("unknown option \"%1\"; Start takes \"display\" (b) and "
                                          "\"bound\" (b)")
                               .arg(name);
            return read;
        }
        if (!isBool) {
            read.problem = QStringLiteral("option \"%1\" must be a boolean (b), not %2")
                               .arg(name, QString::fromLatin1(it.value().typeName()));
            return read;
        }
        if (name == QLatin1String("display"))
            read.display = it.value().toBool();
        else
            read.bound = it.value().toBool();
    }
    return read;
}
} // namespace

QVariantMap statusDictionary(const ControlSnapshot& snapshot) {
    return {{QStringLiteral("running"), snapshot.running},
            {QStringLiteral("started_at"), QVariant::fromValue<qint64>(snapshot.startedAt)},
            {QStringLiteral("duration"), QVariant::fromValue<uint>(snapshot.duration)},
            {QStringLiteral("seconds_left"), QVariant::fromValue<int>(snapshot.secondsLeft)},
            {QStringLiteral("display"), snapshot.display},
            {QStringLiteral("watched_apps"), QVariant::fromValue<uint>(snapshot.watchedApps)}};
}

QVariantMap statusWithHeldBy(const ControlSnapshot& snapshot,
                             const ControlAdaptor::HeldByReader& heldBy) {
    QVariantMap dictionary = statusDictionary(snapshot);
    if (heldBy) {
        const ControlAdaptor::HeldBy held = heldBy();
        dictionary.insert(QStringLiteral("held_system"), held.system);
        dictionary.insert(QStringLiteral("held_display"), held.display);
    }
    return dictionary;
}

ControlAdaptor::ControlAdaptor(QObject* object, QDBusConnection bus, ControlRelay& relay,
                               HeldByReader heldBy)
    : QDBusAbstractAdaptor(object), bus_(std::move(bus)), relay_(relay), heldBy_(std::move(heldBy)),
      boundCallers_(new QDBusServiceWatcher(QString(), bus_,
                                            QDBusServiceWatcher::WatchForUnregistration, this)) {
    setAutoRelaySignals(true);
    connect(&relay_, &ControlRelay::stateChanged, this,
            [this] { emit StateChanged(statusWithHeldBy(relay_.snapshot(), heldBy_)); });
    connect(boundCallers_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& caller) {
                boundCallers_->removeWatchedService(caller);
                relay_.callerLeft(caller);
            });
}

void ControlAdaptor::Start(uint seconds, const QVariantMap& options, const QDBusMessage& message) {
    message.setDelayedReply(true);
    const StartOptions read = readStartOptions(options);
    if (!read.problem.isEmpty()) {
        bus_.send(message.createErrorReply(kInvalidArgs, read.problem));
        return;
    }
    QString boundCaller;
    if (read.bound) {
        boundCaller = message.service();
        // Watched from now on, so a caller leaving while the controller decides is seen.
        if (!boundCallers_->watchedServices().contains(boundCaller))
            boundCallers_->addWatchedService(boundCaller);
    }
    relay_.start(seconds, read.display, boundCaller, answerWhenDone(bus_, message));
}

void ControlAdaptor::Stop(const QDBusMessage& message) {
    message.setDelayedReply(true);
    relay_.stop(answerWhenDone(bus_, message));
}

QVariantMap ControlAdaptor::GetStatus(const QDBusMessage& message) {
    message.setDelayedReply(true);
    relay_.status([heldBy = heldBy_, bus = bus_,
                   message](const std::optional<ControlSnapshot>& snapshot) mutable {
        if (!snapshot) {
            bus.send(message.createErrorReply(
                errorName(ControlFailure::NotReady),
                QStringLiteral("Kelo's controller did not answer within 10 seconds")));
            return;
        }
        bus.send(message.createReply(QVariant(statusWithHeldBy(*snapshot, heldBy))));
    });
    return {};
}

} // namespace kelo
