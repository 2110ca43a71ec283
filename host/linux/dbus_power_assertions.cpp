/*
 * Holds each power assertion as inhibitions at D-Bus services, or at the X server's saver, and
 * undoes them on release. create() takes the required inhibition first, then the optional GNOME
 * one, and only then files a Handle under a new id; release() takes that handle out of the map and
 * gives back what it records. Name watchers drop cookies when a service leaves and ask again when
 * it returns. Callers and the receiving thread share handles_ under mutex_, which create() and
 * release() do not hold while they wait for an answer.
 */
#include "dbus_power_assertions.h"

#include "iokit_return.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace kelo {

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");
// For this service and the GNOME one the bus name is also the interface name, so the builders
// below pass one constant twice; logind needs its own interface string.
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kGnomeService = QStringLiteral("org.gnome.SessionManager");
const QString kGnomePath = QStringLiteral("/org/gnome/SessionManager");

// GNOME session manager inhibit flags.
constexpr quint32 kGnomeInhibitSuspend = 4;
constexpr quint32 kGnomeInhibitIdle = 8;

// Must pass before anyone reads the first argument: an error reply, or one without arguments,
// granted nothing and leaves nothing to give back.
bool isGrant(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

QDBusMessage screenSaverInhibit(const QString& why) {
    QDBusMessage message = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                          kScreenSaverService, "Inhibit");
    message << QStringLiteral("Kelo") << why;
    return message;
}

// The cookie has to stay a quint32, since D-Bus matches argument types exactly and the service
// expects the unsigned type it handed out.
QDBusMessage screenSaverUninhibit(quint32 cookie) {
    QDBusMessage message = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                          kScreenSaverService, "UnInhibit");
    message << cookie;
    return message;
}

QDBusMessage logindInhibit(const QString& why) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindInterface, "Inhibit");
    // In order: what is inhibited, who asks, why, and the mode. "block" refuses sleep for as long
    // as the lock is open, where "delay" would only postpone it.
    message << QStringLiteral("sleep") << QStringLiteral("Kelo") << why << QStringLiteral("block");
    return message;
}

QDBusMessage gnomeInhibit(const QString& applicationId, const QString& why, quint32 flags) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kGnomeService, kGnomePath, kGnomeService, "Inhibit");
    // The second argument is the window the request belongs to, 0 for none. Its braces fix the
    // unsigned type; a plain 0 would go out as a signed integer and not match the method.
    message << applicationId << quint32{0} << why << flags;
    // Only a session manager that already runs counts; none is started for this.
    message.setAutoStartService(false);
    return message;
}

// GNOME spells the method "Uninhibit", the screen saver service "UnInhibit"; D-Bus names are
// case-sensitive, so the two are not interchangeable.
QDBusMessage gnomeUninhibit(quint32 cookie) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kGnomeService, kGnomePath, kGnomeService, "Uninhibit");
    message << cookie;
    return message;
}

// Gives exactly one flag: 4 for a system assertion, 8 for any other type. retake() derives it
// again from the stored type, so the flag itself is not kept in the handle.
quint32 gnomeFlags(AssertionType type) {
    return type == AssertionType::PreventUserIdleSystemSleep ? kGnomeInhibitSuspend
                                                             : kGnomeInhibitIdle;
}
} // namespace

// Sorts errors by what the caller can conclude: nobody there to ask, not allowed, or no answer in
// time. Names outside these groups become kError. The timeout group carries extra weight, because
// uninhibitScreenSaver() reports a failure for that code alone.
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
      applicationId_(std::move(applicationId)), x11_(std::move(x11)) {
    // Done in the body, when every member is initialized, because a name change may call back into
    // this object as soon as the watch exists.
    watchServices();
}

DBusPowerAssertions::~DBusPowerAssertions() {
    // Keeps the receiving thread from changing cookies while they are given back. The helpers
    // called below do not lock mutex_ themselves, so holding it here does not block them.
    std::lock_guard lock(mutex_);
    for (auto& [id, handle] : handles_) {
        if (handle.screenSaverCookie)
            uninhibitScreenSaver(*handle.screenSaverCookie);
        if (handle.x11Suspension)
            x11_->release();
        if (handle.gnomeCookie)
            uninhibitGnomeSession(*handle.gnomeCookie);
    }
    // The logind locks need no call of their own: destroying the handles drops their descriptors,
    // which ends the locks.
    handles_.clear();
}

CreateResult DBusPowerAssertions::create(AssertionType type, const std::string& name) {
    const QString why = QString::fromStdString(name);
    // Filled in declaration order: no lock and no cookie yet, neither through the service nor
    // through X11, no GNOME cookie. The helpers below set what they obtain.
    Handle handle{type, why, {}, {}, false, false, {}};
    const bool system = type == AssertionType::PreventUserIdleSystemSleep;
    // The required part comes first. When it fails, GNOME has not been asked and no id is used up,
    // so there is nothing to undo.
    const ReturnCode code = system ? inhibitSleep(why, handle) : inhibitDisplaySleep(why, handle);
    if (code != iokit::kSuccess)
        return code;
    // An empty result is kept as it is; the assertion still counts as created, and release() skips
    // the GNOME step.
    handle.gnomeCookie = inhibitGnomeSession(why, gnomeFlags(type));

    // Locked only now, since the calls above can each wait up to callTimeoutMs_ and the receiving
    // thread needs the mutex for its name changes and grants.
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
    // A late descriptor is closed with the late reply that carries it, which ends that lock.
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        calls_.call(systemBus_, logindInhibit(why), callTimeoutMs_);
    if (!reply.isValid())
        return returnCodeForDBusError(reply.error().name());
    // A well-formed reply can still carry no usable descriptor; without one no lock is held, so
    // this must not pass as success.
    if (!reply.value().isValid())
        return iokit::kError;
    // This copy keeps the descriptor open once the reply is gone, and so keeps the lock.
    handle.logindLock = reply.value();
    return iokit::kSuccess;
}

// Tries the service, then X11. With ServiceUnknown from the service, for example, code is
// kUnsupported: a successful hold() turns that into kSuccess, while a failed one, or no x11_,
// returns kUnsupported.
ReturnCode DBusPowerAssertions::inhibitDisplaySleep(const QString& why, Handle& handle) {
    const ReturnCode code = inhibitScreenSaver(why, handle);
    if (code == iokit::kSuccess || !x11_)
        return code;
    // No usable screen saver service: the X server's own saver and DPMS, where it has them.
    // When neither works, the service's failure says more than the X11 one.
    if (!x11_->hold())
        return code;
    // Set only where x11_ exists and hold() succeeded, so release() and the destructor can call
    // x11_->release() on this flag without testing the pointer, once for each hold.
    handle.x11Suspension = true;
    return iokit::kSuccess;
}

ReturnCode DBusPowerAssertions::inhibitScreenSaver(const QString& why, Handle& handle) {
    if (!sessionBus_.isConnected())
        return iokit::kUnsupported;
    // The last argument handles a grant that arrives after the wait has ended, when the caller has
    // already been told of a failure and no handle would ever release it. It captures a copy of
    // the connection rather than this object.
    const QDBusReply<quint32> reply =
        calls_.call(sessionBus_, screenSaverInhibit(why), callTimeoutMs_,
                    [bus = sessionBus_](const QDBusMessage& late) {
                        if (isGrant(late))
                            BoundedDBusCalls::send(
                                bus, screenSaverUninhibit(late.arguments().constFirst().toUInt()));
                    });
    if (!reply.isValid())
        return returnCodeForDBusError(reply.error().name());
    // Being optional, the field tells a cookie of 0 from no cookie at all.
    handle.screenSaverCookie = reply.value();
    // Outlives the cookie: serviceGone() clears the cookie but leaves this set, which is how
    // serviceBack() knows to ask again. An assertion held through X11 never gets it.
    handle.throughScreenSaver = true;
    return iokit::kSuccess;
}

// Every failure looks the same to create(), an empty cookie, because this registration is only an
// addition to the one already taken. A late grant is given back as for the screen saver.
std::optional<quint32> DBusPowerAssertions::inhibitGnomeSession(const QString& why, quint32 flags) {
    if (!sessionBus_.isConnected())
        return std::nullopt;
    const QDBusReply<quint32> reply = calls_.call(
        sessionBus_, gnomeInhibit(applicationId_, why, flags), callTimeoutMs_,
        [bus = sessionBus_](const QDBusMessage& late) {
            if (isGrant(late))
                BoundedDBusCalls::send(bus, gnomeUninhibit(late.arguments().constFirst().toUInt()));
        });
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

// Only the screen saver's answer decides the result; X11 and GNOME are released without reporting.
// The id is spent in every case, even when kTimeout comes back.
ReturnCode DBusPowerAssertions::release(AssertionId id) {
    Handle handle;
    {
        std::lock_guard lock(mutex_);
        const auto it = handles_.find(id);
        if (it == handles_.end())
            return iokit::kNotFound;
        // Taken out under the lock, given back after it. A second release of the same id then
        // finds nothing, and a retake() reply still on its way sees that the assertion is gone and
        // returns its grant.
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
    const QDBusMessage reply =
        calls_.call(sessionBus_, screenSaverUninhibit(cookie), callTimeoutMs_);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return iokit::kSuccess;
    // Only an unanswered release may still be holding. A service that refused the cookie or is
    // gone no longer holds it (it restarted and forgot, or went with its inhibitions).
    const ReturnCode code = returnCodeForDBusError(reply.errorName());
    // NoReply, for instance, maps to kTimeout and is passed on, while ServiceUnknown maps to
    // kUnsupported and becomes kSuccess.
    return code == iokit::kTimeout ? code : iokit::kSuccess;
}

// The answer is ignored, but the call still waits for it, up to callTimeoutMs_.
void DBusPowerAssertions::uninhibitGnomeSession(quint32 cookie) {
    calls_.call(sessionBus_, gnomeUninhibit(cookie), callTimeoutMs_);
}

// Creates the watchers on the thread of the calls' context object, since a QObject must live in
// its parent's thread and signals are delivered there. The blocking connection makes the
// constructor wait until the watches exist; it would deadlock if the constructor ran on that same
// thread.
void DBusPowerAssertions::watchServices() {
    QObject* context = calls_.context();
    QMetaObject::invokeMethod(
        context,
        [this, context] {
            const auto watch = [this, context](const QDBusConnection& bus, const QString& name,
                                               Service service) {
                // A bus that is not connected gets no watcher, so nothing is taken again there
                // later.
                if (!bus.isConnected())
                    return;
                auto* watcher =
                    new QDBusServiceWatcher(name, bus,
                                            QDBusServiceWatcher::WatchForRegistration |
                                                QDBusServiceWatcher::WatchForUnregistration,
                                            context);
                // With context as receiver the handlers run on its thread, and they go when it is
                // destroyed, as do the watchers it owns.
                QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, context,
                                 [this, service] { serviceGone(service); });
                QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, context,
                                 [this, service] { serviceBack(service); });
            };
            watch(systemBus_, kLogindService, Service::Logind);
            watch(sessionBus_, kScreenSaverService, Service::ScreenSaver);
            watch(sessionBus_, kGnomeService, Service::Gnome);
        },
        Qt::BlockingQueuedConnection);
}

void DBusPowerAssertions::serviceGone(Service service) {
    // What a service granted ended with it; the handles keep only what to take again.
    std::lock_guard lock(mutex_);
    // Forgetting the cookies keeps a later release() from handing an old number to the restarted
    // service, which may have given it to someone else. Logind has no branch: its old descriptor
    // stays in the handle until retake() replaces it or the handle goes.
    for (auto& [id, handle] : handles_) {
        if (service == Service::ScreenSaver)
            handle.screenSaverCookie.reset();
        else if (service == Service::Gnome)
            handle.gnomeCookie.reset();
    }
}

void DBusPowerAssertions::serviceBack(Service service) {
    std::lock_guard lock(mutex_);
    for (auto& [id, handle] : handles_) {
        const bool system = handle.type == AssertionType::PreventUserIdleSystemSleep;
        // A system assertion is asked for again at logind and GNOME, a display one taken from the
        // service at the screen saver and GNOME, and a display one held through X11 at GNOME
        // alone; it does not move to a screen saver service that appears later.
        const bool wanted = (service == Service::Logind && system) ||
                            (service == Service::ScreenSaver && handle.throughScreenSaver) ||
                            service == Service::Gnome;
        if (wanted)
            retake(service, id, handle.why, handle.type);
    }
}

// Runs on the receiving thread, so it cannot wait there for a reply: the grant is filed when it
// comes, or given back if its assertion was released meanwhile.
void DBusPowerAssertions::retake(Service service, AssertionId id, const QString& why,
                                 AssertionType type) {
    // Logind is on the system bus, the other two on the session bus.
    const QDBusConnection& bus = service == Service::Logind ? systemBus_ : sessionBus_;
    const QDBusMessage message = service == Service::Logind ? logindInhibit(why)
                                 : service == Service::ScreenSaver
                                     ? screenSaverInhibit(why)
                                     : gnomeInhibit(applicationId_, why, gnomeFlags(type));
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(message, callTimeoutMs_), calls_.context());
    // Captures the id and not the handle, because the entry may be erased before the reply comes;
    // the handler looks it up again under the lock.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.context(),
                     [this, watcher, service, id] {
                         const QDBusMessage reply = watcher->reply();
                         // Deferred, as the watcher is still emitting the signal this handler runs
                         // in.
                         watcher->deleteLater();
                         // A refusal or timeout is not reported; the handle stays without this
                         // grant until the service next appears on the bus.
                         if (!isGrant(reply))
                             return;
                         std::lock_guard lock(mutex_);
                         const auto it = handles_.find(id);
                         // Needs no give-back for a released assertion: when the descriptor is not
                         // stored, it closes with the reply and the lock ends.
                         if (service == Service::Logind) {
                             // Replacing the descriptor closes the one the earlier logind handed
                             // out.
                             if (it != handles_.end())
                                 it->second.logindLock = qdbus_cast<QDBusUnixFileDescriptor>(
                                     reply.arguments().constFirst());
                             return;
                         }
                         const quint32 cookie = reply.arguments().constFirst().toUInt();
                         // A cookie, unlike a descriptor, stays in force until it is handed back,
                         // so a grant for a released assertion has to be returned by message.
                         if (it == handles_.end()) {
                             BoundedDBusCalls::send(sessionBus_, service == Service::ScreenSaver
                                                                     ? screenSaverUninhibit(cookie)
                                                                     : gnomeUninhibit(cookie));
                             return;
                         }
                         // From here release() uses the number the restarted service knows.
                         if (service == Service::ScreenSaver)
                             it->second.screenSaverCookie = cookie;
                         else
                             it->second.gnomeCookie = cookie;
                     });
}

} // namespace kelo
