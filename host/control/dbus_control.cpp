#include "control/dbus_control.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QMetaType>

#include <utility>

namespace kelo {

namespace {
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
constexpr int kNameQueryTimeoutMs = 2000;

QString errorName(ControlFailure failure) {
    switch (failure) {
    case ControlFailure::AppsWatched:
        return QStringLiteral("app.kelo.Kelo1.Error.AppsWatched");
    case ControlFailure::StartFailed:
        return QStringLiteral("app.kelo.Kelo1.Error.StartFailed");
    case ControlFailure::Busy:
        return QStringLiteral("app.kelo.Kelo1.Error.Busy");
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

// Longer names are cut: they only label a row of the menu.
constexpr int kMaxCommandName = 100;

struct StartOptions {
    std::optional<bool> display;
    bool bound = false;
    bool ownHold = false;
    QString command;
    QString problem; // empty when the options are good
};

StartOptions readStartOptions(const QVariantMap& options) {
    StartOptions read;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        const QString& name = it.key();
        const bool isText = name == QLatin1String("command");
        if (name != QLatin1String("display") && name != QLatin1String("bound") &&
            name != QLatin1String("own_hold") && !isText) {
            read.problem = QStringLiteral("unknown option \"%1\"; Start takes \"display\" (b), "
                                          "\"bound\" (b), \"command\" (s) and \"own_hold\" (b)")
                               .arg(name);
            return read;
        }
        const int wanted = isText ? QMetaType::QString : QMetaType::Bool;
        if (it.value().typeId() != wanted) {
            read.problem =
                QStringLiteral("option \"%1\" must be %2, not %3")
                    .arg(name,
                         isText ? QStringLiteral("a string (s)") : QStringLiteral("a boolean (b)"),
                         QString::fromLatin1(it.value().typeName()));
            return read;
        }
        if (name == QLatin1String("display"))
            read.display = it.value().toBool();
        else if (name == QLatin1String("bound"))
            read.bound = it.value().toBool();
        else if (name == QLatin1String("own_hold"))
            read.ownHold = it.value().toBool();
        else
            read.command = it.value().toString();
    }
    if ((!read.command.isNull() || read.ownHold) && !read.bound) {
        read.problem = QStringLiteral("options \"command\" and \"own_hold\" belong to a bound "
                                      "start; they need \"bound\" true");
        return read;
    }
    // One line of plain text: it becomes a menu row.
    for (QChar& c : read.command)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char(' ');
    read.command = read.command.simplified().left(kMaxCommandName);
    return read;
}
} // namespace

QVariantMap statusDictionary(const ControlSnapshot& snapshot, const QStringList& commands) {
    return {{QStringLiteral("running"), snapshot.running},
            {QStringLiteral("started_at"), QVariant::fromValue<qint64>(snapshot.startedAt)},
            {QStringLiteral("duration"), QVariant::fromValue<uint>(snapshot.duration)},
            {QStringLiteral("seconds_left"), QVariant::fromValue<qint64>(snapshot.secondsLeft)},
            {QStringLiteral("display"), snapshot.display},
            {QStringLiteral("watched_apps"), QVariant::fromValue<uint>(snapshot.watchedApps)},
            {QStringLiteral("commands"), commands}};
}

QVariantMap statusWithHeldBy(const ControlSnapshot& snapshot, const QStringList& commands,
                             const ControlAdaptor::HeldByReader& heldBy,
                             const ControlAdaptor::AutomaticReader& automatic) {
    QVariantMap dictionary = statusDictionary(snapshot, commands);
    if (automatic)
        dictionary.insert(QStringLiteral("automatic"), automatic());
    if (heldBy) {
        const ControlAdaptor::HeldBy held = heldBy();
        dictionary.insert(QStringLiteral("held_system"), held.system);
        dictionary.insert(QStringLiteral("held_display"), held.display);
    }
    return dictionary;
}

bool callerOnBus(QDBusConnection bus, const QString& caller) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << caller;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, kNameQueryTimeoutMs);
    // A bus that cannot say is taken at its word that the caller is there: its leaving will
    // still be seen.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return true;
    return reply.arguments().constFirst().toBool();
}

ControlAdaptor::ControlAdaptor(QObject* object, QDBusConnection bus, ControlRelay& relay,
                               CallerHolds& holds, HeldByReader heldBy, AutomaticReader automatic)
    : QDBusAbstractAdaptor(object), bus_(std::move(bus)), relay_(relay), holds_(holds),
      heldBy_(std::move(heldBy)), automatic_(std::move(automatic)),
      callers_(new QDBusServiceWatcher(QString(), bus_, QDBusServiceWatcher::WatchForUnregistration,
                                       this)) {
    setAutoRelaySignals(true);
    connect(&relay_, &ControlRelay::stateChanged, this, &ControlAdaptor::announceState);
    connect(&holds_, &CallerHolds::changed, this, &ControlAdaptor::announceState);
    connect(callers_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& caller) {
                callers_->removeWatchedService(caller);
                relay_.callerLeft(caller);
                holds_.callerLeft(caller);
            });
}

void ControlAdaptor::announceState() {
    emit StateChanged(statusWithHeldBy(relay_.snapshot(), holds_.names(), heldBy_, automatic_));
}

void ControlAdaptor::watch(const QString& caller) {
    // Watched from now on, so a caller leaving while its request waits is seen.
    if (!caller.isEmpty() && !callers_->watchedServices().contains(caller))
        callers_->addWatchedService(caller);
}

void ControlAdaptor::Start(uint seconds, const QVariantMap& options, const QDBusMessage& message) {
    message.setDelayedReply(true);
    const StartOptions read = readStartOptions(options);
    if (!read.problem.isEmpty()) {
        bus_.send(message.createErrorReply(kInvalidArgs, read.problem));
        return;
    }
    const QString caller = message.service();
    watch(caller);
    if (read.bound) {
        const QString name = read.command.isEmpty() ? caller : read.command;
        holds_.take(caller,
                    {name, read.display.value_or(relay_.displaySetting()), seconds, read.ownHold},
                    answerWhenDone(bus_, message));
        return;
    }
    relay_.start(seconds, read.display, caller, answerWhenDone(bus_, message));
}

void ControlAdaptor::Stop(const QDBusMessage& message) {
    message.setDelayedReply(true);
    watch(message.service());
    relay_.stop(message.service(), answerWhenDone(bus_, message));
}

QVariantMap ControlAdaptor::GetStatus(const QDBusMessage& message) {
    message.setDelayedReply(true);
    relay_.status([bus = bus_, message, &holds = holds_, heldBy = heldBy_,
                   automatic = automatic_](const std::optional<ControlSnapshot>& snapshot) mutable {
        if (!snapshot) {
            bus.send(message.createErrorReply(
                errorName(ControlFailure::NotReady),
                QStringLiteral("Kelo's controller did not answer within 10 seconds")));
            return;
        }
        bus.send(message.createReply(
            QVariant(statusWithHeldBy(*snapshot, holds.names(), heldBy, automatic))));
    });
    return {};
}

} // namespace kelo
