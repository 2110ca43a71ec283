/*
 * Builds method calls to the running Kelo, sends them over the connection handed in at
 * construction and sorts replies into results and errors. The blocking calls pass their reply
 * through one check before anything is read from it, so a caller gets either the outcome or a
 * ControlError. The announcement of a bound command is the exception: it is sent without waiting
 * and its outcome is never seen.
 */
#include "cli/kelo_control_client.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace kelo {

namespace {
QDBusMessage controlCall(const char* method) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(KeloControlClient::kService, KeloControlClient::kPath,
                                       KeloControlClient::kInterface, QString::fromLatin1(method));
    // Starting Kelo is this program's own decision, never a side effect of a call.
    message.setAutoStartService(false);
    return message;
}

// A timeout or a lost connection also comes back from QtDBus as an error message, so those reach
// the caller with a D-Bus error name just like a refusal by Kelo. Nothing returned means success.
std::optional<ControlError> errorOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage)
        return ControlError{reply.errorName(), reply.errorMessage()};
    if (reply.type() != QDBusMessage::ReplyMessage)
        return ControlError{QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                            QStringLiteral("no answer")};
    return std::nullopt;
}
} // namespace

KeloControlClient::KeloControlClient(QDBusConnection bus) : bus_(std::move(bus)) {}

bool KeloControlClient::keloRunning() const {
    // interface() is null on a connection that is not open, so both tests must come before the
    // dereference below.
    if (!bus_.isConnected() || !bus_.interface())
        return false;
    const QDBusReply<bool> reply =
        bus_.interface()->isServiceRegistered(QString::fromLatin1(kService));
    // A failed query counts as not running.
    return reply.isValid() && reply.value();
}

std::optional<ControlError> KeloControlClient::start(quint32 seconds,
                                                     const QVariantMap& options) const {
    QDBusMessage message = controlCall("Start");
    // The order and the exact types form the D-Bus signature: quint32 gives "u", QVariantMap gives
    // "a{sv}".
    message << seconds << options;
    return errorOf(bus_.call(message, QDBus::Block, kCallTimeoutMs));
}

void KeloControlClient::announceBound(const QString& name, bool display) const {
    QDBusMessage message = controlCall("Start");
    // A plain 0 would be sent as a signed "i" and change the signature.
    message << quint32{0}
            << QVariantMap{{QStringLiteral("bound"), true},
                           {QStringLiteral("own_hold"), true},
                           {QStringLiteral("command"), name},
                           {QStringLiteral("display"), display}};
    // The answer arrives on the connection's own thread and is dropped there.
    bus_.asyncCall(message, kCallTimeoutMs);
}

std::optional<ControlError> KeloControlClient::stop() const {
    return errorOf(bus_.call(controlCall("Stop"), QDBus::Block, kCallTimeoutMs));
}

std::variant<QVariantMap, ControlError> KeloControlClient::status() const {
    const QDBusMessage reply = bus_.call(controlCall("GetStatus"), QDBus::Block, kCallTimeoutMs);
    if (const auto error = errorOf(reply))
        return *error;
    if (reply.arguments().isEmpty())
        return ControlError{QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"),
                            QStringLiteral("empty answer")};
    // QtDBus leaves a map inside a received message undecoded as a QDBusArgument, which toMap()
    // would turn into an empty map; hence the cast first. A value of another type that is no map
    // ends up as an empty map, not as an error.
    const QVariant first = reply.arguments().constFirst();
    if (first.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(first.value<QDBusArgument>());
    return first.toMap();
}

bool KeloControlClient::isMissingInterface(const ControlError& error) {
    return error.name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
           error.name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
           error.name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject");
}

} // namespace kelo
