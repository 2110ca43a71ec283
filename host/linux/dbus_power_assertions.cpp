#include "dbus_power_assertions.h"

#include "awake/iokit_return.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace kelo {

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kGnomeService = QStringLiteral("org.gnome.SessionManager");
const QString kGnomePath = QStringLiteral("/org/gnome/SessionManager");

// GNOME session manager inhibit flags.
constexpr quint32 kGnomeInhibitSuspend = 4;
constexpr quint32 kGnomeInhibitIdle = 8;

QDBusMessage callBlocking(const QDBusConnection& bus, const QDBusMessage& message) {
    return bus.call(message, QDBus::Block, DBusPowerAssertions::kCallTimeoutMs);
}
} // namespace

ReturnCode returnCodeForDBusError(const QString& errorName) {
    if (errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        errorName == "org.freedesktop.DBus.Error.UnknownMethod" ||
        errorName == "org.freedesktop.DBus.Error.UnknownObject" ||
        errorName == "org.freedesktop.DBus.Error.UnknownInterface" ||
        errorName == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
        errorName == "org.freedesktop.DBus.Error.Disconnected" ||
        errorName == "org.freedesktop.DBus.Error.NotSupported")
        return iokit::kUnsupported;
    if (errorName == "org.freedesktop.DBus.Error.AccessDenied" ||
        errorName == "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired" ||
        errorName == "org.freedesktop.DBus.Error.AuthFailed")
        return iokit::kNotPermitted;
    if (errorName == "org.freedesktop.DBus.Error.NoReply" ||
        errorName == "org.freedesktop.DBus.Error.Timeout" ||
        errorName == "org.freedesktop.DBus.Error.TimedOut")
        return iokit::kTimeout;
    return iokit::kError;
}

DBusPowerAssertions::DBusPowerAssertions(QDBusConnection systemBus, QDBusConnection sessionBus,
                                         QString applicationId,
                                         std::unique_ptr<X11ScreenSaverSuspension> x11)
    : systemBus_(std::move(systemBus)), sessionBus_(std::move(sessionBus)),
      applicationId_(std::move(applicationId)), x11_(std::move(x11)) {}

DBusPowerAssertions::~DBusPowerAssertions() {
    std::lock_guard lock(mutex_);
    for (auto& [id, handle] : handles_) {
        if (handle.screenSaverCookie)
            uninhibitScreenSaver(*handle.screenSaverCookie);
        if (handle.x11Suspension)
            x11_->release();
        if (handle.gnomeCookie)
            uninhibitGnomeSession(*handle.gnomeCookie);
    }
}

CreateResult DBusPowerAssertions::create(AssertionType type, const std::string& name) {
    const QString why = QString::fromStdString(name);
    Handle handle{type, {}, {}, false, {}};
    const bool system = type == AssertionType::PreventUserIdleSystemSleep;
    const ReturnCode code = system ? inhibitSleep(why, handle) : inhibitDisplaySleep(why, handle);
    if (code != iokit::kSuccess)
        return code;
    handle.gnomeCookie =
        inhibitGnomeSession(why, system ? kGnomeInhibitSuspend : kGnomeInhibitIdle);

    std::lock_guard lock(mutex_);
    AssertionId id = nextId_++;
    if (id == 0) // identifiers are never 0, also after wrapping around
        id = nextId_++;
    handles_.emplace(id, std::move(handle));
    return id;
}

ReturnCode DBusPowerAssertions::inhibitSleep(const QString& why, Handle& handle) {
    if (!systemBus_.isConnected())
        return iokit::kUnsupported;
    QDBusMessage message =
        QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindInterface, "Inhibit");
    message << QStringLiteral("sleep") << QStringLiteral("Kelo") << why << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = callBlocking(systemBus_, message);
    if (!reply.isValid())
        return returnCodeForDBusError(reply.error().name());
    if (!reply.value().isValid())
        return iokit::kError;
    handle.logindLock = reply.value();
    return iokit::kSuccess;
}

ReturnCode DBusPowerAssertions::inhibitDisplaySleep(const QString& why, Handle& handle) {
    const ReturnCode code = inhibitScreenSaver(why, handle);
    if (code == iokit::kSuccess || !x11_)
        return code;
    // No usable screen saver service: the X server's own saver and DPMS, where it has them.
    // When neither works, the service's failure says more than the X11 one.
    if (!x11_->hold())
        return code;
    handle.x11Suspension = true;
    return iokit::kSuccess;
}

ReturnCode DBusPowerAssertions::inhibitScreenSaver(const QString& why, Handle& handle) {
    if (!sessionBus_.isConnected())
        return iokit::kUnsupported;
    QDBusMessage message = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                          kScreenSaverService, "Inhibit");
    message << QStringLiteral("Kelo") << why;
    const QDBusReply<quint32> reply = callBlocking(sessionBus_, message);
    if (!reply.isValid())
        return returnCodeForDBusError(reply.error().name());
    handle.screenSaverCookie = reply.value();
    return iokit::kSuccess;
}

std::optional<quint32> DBusPowerAssertions::inhibitGnomeSession(const QString& why, quint32 flags) {
    if (!sessionBus_.isConnected() || !sessionBus_.interface() ||
        !sessionBus_.interface()->isServiceRegistered(kGnomeService).value())
        return std::nullopt;
    QDBusMessage message =
        QDBusMessage::createMethodCall(kGnomeService, kGnomePath, kGnomeService, "Inhibit");
    message << applicationId_ << quint32{0} << why << flags;
    const QDBusReply<quint32> reply = callBlocking(sessionBus_, message);
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

ReturnCode DBusPowerAssertions::release(AssertionId id) {
    Handle handle;
    {
        std::lock_guard lock(mutex_);
        const auto it = handles_.find(id);
        if (it == handles_.end())
            return iokit::kNotFound;
        handle = std::move(it->second);
        handles_.erase(it);
    }
    ReturnCode code = iokit::kSuccess;
    if (handle.screenSaverCookie)
        code = uninhibitScreenSaver(*handle.screenSaverCookie);
    if (handle.x11Suspension)
        x11_->release();
    if (handle.gnomeCookie)
        uninhibitGnomeSession(*handle.gnomeCookie);
    // Dropping the last copy of the descriptor closes it, which releases the logind lock.
    handle.logindLock = QDBusUnixFileDescriptor();
    return code;
}

ReturnCode DBusPowerAssertions::uninhibitScreenSaver(quint32 cookie) {
    if (!sessionBus_.isConnected())
        return iokit::kUnsupported;
    QDBusMessage message = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                          kScreenSaverService, "UnInhibit");
    message << cookie;
    const QDBusMessage reply = callBlocking(sessionBus_, message);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return returnCodeForDBusError(reply.errorName());
    return iokit::kSuccess;
}

void DBusPowerAssertions::uninhibitGnomeSession(quint32 cookie) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kGnomeService, kGnomePath, kGnomeService, "Uninhibit");
    message << cookie;
    callBlocking(sessionBus_, message);
}

} // namespace kelo
