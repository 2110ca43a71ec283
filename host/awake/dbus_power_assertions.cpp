/*
 * Holds each assertion through several desktop services at once and remembers in a handle what
 * every one of them granted. create surveys the desktop, asks each chosen means in turn and files
 * the handle under a new identifier; release takes the handle out and undoes what it records.
 * Service watchers on the receiving thread drop grants that vanished with a service and ask again
 * when it returns. The table of handles is shared by both sides and guarded by mutex_.
 */
#include "awake/dbus_power_assertions.h"

#include "awake/iokit_return.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include <algorithm>

namespace kelo {

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");
// Serves as bus name and as interface name, as does kSessionService below.
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kSessionService = QStringLiteral("org.gnome.SessionManager");
const QString kSessionPath = QStringLiteral("/org/gnome/SessionManager");
// KDE's power manager owns the first name, XFCE's the second; both answer at the same path.
const QString kPowerManagerInhibitService =
    QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kPowerManagerService = QStringLiteral("org.freedesktop.PowerManagement");
const QString kPowerManagerPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString kPowerManagerInterface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");

// GNOME session manager inhibit flags; the portal's are the same.
constexpr quint32 kSessionInhibitSuspend = 4;
constexpr quint32 kSessionInhibitIdle = 8;

// Late handlers also receive errors, such as the bus's own timeout, so this has to pass before
// they read the first argument, which must exist.
bool isGrant(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

bool isSystem(AssertionType type) {
    return type == AssertionType::PreventUserIdleSystemSleep;
}

// The arguments are what to block, who asks, why, and the mode. logind answers with a file
// descriptor, and the lock lasts as long as a copy of it stays open; so there is no cookie and no
// message to undo it.
QDBusMessage logindInhibit(const QString& why, AssertionType type) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindInterface, "Inhibit");
    message << QString::fromLatin1(isSystem(type) ? "sleep" : "idle") << QStringLiteral("Kelo")
            << why << QStringLiteral("block");
    return message;
}

// Only services that already run count: none is started for this, since an installed but idle
// desktop's service would answer without anyone acting on it.
QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const char* method) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setAutoStartService(false);
    return message;
}
// A cookie means something only to the service that issued it, so the destination has to be the
// name that granted it. The session manager spells its method with a small i. The default case
// serves the power manager; a logind lock ends by closing its descriptor and does not come through
// here.
QDBusMessage uninhibitMessage(InhibitService service, const QString& destination, quint32 cookie) {
    QDBusMessage message;
    switch (service) {
    case InhibitService::ScreenSaver:
        message = call(destination, kScreenSaverPath, kScreenSaverService, "UnInhibit");
        break;
    case InhibitService::Session:
        message = call(destination, kSessionPath, kSessionService, "Uninhibit");
        break;
    default:
        message = call(destination, kPowerManagerPath, kPowerManagerInterface, "UnInhibit");
        break;
    }
    message << cookie;
    return message;
}
} // namespace

// Sorts bus errors into four codes: nobody there to do it, not allowed, no answer in time, and the
// rest. uninhibit depends on the timeout staying apart, as it is the one error after which a
// service may still be holding.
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
                                         std::unique_ptr<X11ScreenSaverSuspension> x11,
                                         std::unique_ptr<X11ActivityPulse> pulse,
                                         std::unique_ptr<WaylandIdleInhibitor> wayland)
    : systemBus_(std::move(systemBus)), sessionBus_(std::move(sessionBus)),
      applicationId_(std::move(applicationId)), x11_(std::move(x11)), pulse_(std::move(pulse)),
      wayland_(std::move(wayland)) {
    // Comes last because the watchers use both buses, and their handlers may run on the other
    // thread as soon as they exist.
    watchServices();
}

// Assertions nobody released are given back here, with the same steps as release.
DBusPowerAssertions::~DBusPowerAssertions() {
    std::lock_guard lock(mutex_);
    for (auto& [id, handle] : handles_)
        giveBack(handle);
    handles_.clear();
}

// Asks the bus daemon, which answers without starting the service. A missing session bus, an error
// and a timeout count as not owned, so the means is then simply left out.
bool DBusPowerAssertions::owned(const QString& name) {
    if (!sessionBus_.isConnected())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
    message << name;
    const QDBusReply<bool> reply = calls_.call(sessionBus_, message, callTimeoutMs_);
    return reply.isValid() && reply.value();
}

// Prefers the first name when both are owned. If neither is, the second is returned anyway; the
// call to it then fails with an error instead of starting anything.
QString DBusPowerAssertions::powerManagerName() {
    return owned(kPowerManagerInhibitService) ? kPowerManagerInhibitService : kPowerManagerService;
}

// Surveyed afresh for each create, so a service that came or went since the last one is noticed.
// It costs up to five bus questions, two of them for the power manager when its first name has no
// owner, and each may wait for the full call timeout.
DesktopFacts DBusPowerAssertions::facts() {
    DesktopFacts facts;
    facts.x11 = x11_ || pulse_;
    facts.powerManager = owned(kPowerManagerInhibitService) || owned(kPowerManagerService);
    facts.sessionManager = owned(kSessionService);
    facts.screenSaver = owned(kScreenSaverService);
    facts.xscreensaver = pulse_ && pulse_->xscreensaverRunning();
    facts.waylandIdleInhibit = wayland_ != nullptr;
    facts.portal = owned(kPortalService);
    return facts;
}

// A system assertion stands or falls with its logind lock. A display assertion can do without that
// lock, but fails if the screen saver service refuses and no X11 means takes its place. Other
// refusals are ignored, since those means are extras.
CreateResult DBusPowerAssertions::create(AssertionType type, const std::string& name) {
    Handle handle{type, QString::fromStdString(name), {}, {}, false, false, false, false, {}};
    DesktopFacts now = facts();
    const ReturnCode locked = lockLogind(handle.why, handle);
    if (isSystem(type) && locked != iokit::kSuccess)
        return locked;

    ReturnCode screenSaverFailure = iokit::kSuccess;
    for (const AwakeMeans means : awakeMeansFor(type, now)) {
        // The logind lock was dealt with above; going through hold would ask for it a second time.
        if (means == AwakeMeans::LogindSleep || means == AwakeMeans::LogindIdle)
            continue;
        const ReturnCode code = hold(means, handle);
        if (means == AwakeMeans::ScreenSaver && code != iokit::kSuccess) {
            // A service that refuses is as good as none: the X11 means take over.
            screenSaverFailure = code;
            // With x11, xscreensaver and screenSaver true and no other fact set, the list was
            // LogindIdle, ScreenSaver. With screenSaver false it becomes LogindIdle,
            // XScreenSaverDeactivate, XSaverSuspend, and the inner loop holds just the last two,
            // as the rest were already tried.
            now.screenSaver = false;
            for (const AwakeMeans fallback : awakeMeansFor(type, now))
                if (fallback == AwakeMeans::XScreenSaverDeactivate ||
                    fallback == AwakeMeans::XSaverSuspend)
                    hold(fallback, handle);
            break;
        }
    }
    // The service is what was to keep the display on: its failure stands unless X11 took over.
    if (screenSaverFailure != iokit::kSuccess && !handle.x11Suspension && !handle.deactivation) {
        // The handle may already have a logind lock or a session cookie. It was not filed, so this
        // is the last chance to give them back.
        giveBack(handle);
        return screenSaverFailure;
    }

    // Locked only now: the calls above can each wait for a timeout, and held and the service
    // watchers should not wait along with them.
    std::lock_guard lock(mutex_);
    AssertionId id = nextId_++;
    if (id == 0) // identifiers are never 0, also after wrapping around
        id = nextId_++;
    handles_.emplace(id, std::move(handle));
    return id;
}

// Tries one means and notes its success in the handle. That note is what giveBack later undoes and
// heldBy reports, so a means added here needs its counterpart in both.
ReturnCode DBusPowerAssertions::hold(AwakeMeans means, Handle& handle) {
    switch (means) {
    case AwakeMeans::LogindSleep:
    case AwakeMeans::LogindIdle:
        return lockLogind(handle.why, handle);
    case AwakeMeans::PowerManager:
    case AwakeMeans::SessionManager:
    case AwakeMeans::ScreenSaver: {
        const Service service = means == AwakeMeans::PowerManager     ? Service::PowerManager
                                : means == AwakeMeans::SessionManager ? Service::Session
                                                                      : Service::ScreenSaver;
        return inhibit(service, handle);
    }
    case AwakeMeans::XScreenSaverDeactivate:
        // The flag is set only if the helper exists and agreed to hold, which is why giveBack can
        // use the pointer on the flag alone.
        handle.deactivation =
            pulse_ && pulse_->hold(X11ActivityPulse::Kind::XScreenSaverDeactivate);
        return handle.deactivation ? iokit::kSuccess : iokit::kUnsupported;
    case AwakeMeans::XIdleReset:
        handle.idleReset = pulse_ && pulse_->hold(X11ActivityPulse::Kind::IdleReset);
        return handle.idleReset ? iokit::kSuccess : iokit::kUnsupported;
    case AwakeMeans::XSaverSuspend:
        handle.x11Suspension = x11_ && x11_->hold();
        return handle.x11Suspension ? iokit::kSuccess : iokit::kUnsupported;
    case AwakeMeans::WaylandIdleInhibit:
        handle.waylandInhibit = wayland_ && wayland_->hold();
        return handle.waylandInhibit ? iokit::kSuccess : iokit::kUnsupported;
    case AwakeMeans::Portal:
        return inhibitPortal(handle);
    }
    return iokit::kUnsupported;
}

// The portal answers with the path of a request object. The inhibition lasts until Close is called
// on that object, so the path plays the part of the cookie.
ReturnCode DBusPowerAssertions::inhibitPortal(Handle& handle) {
    if (!sessionBus_.isConnected())
        return iokit::kUnsupported;
    QDBusMessage message = call(kPortalService, kPortalPath, kPortalInhibit, "Inhibit");
    // No window: the resident has none to name.
    message << QString() << (isSystem(handle.type) ? kSessionInhibitSuspend : kSessionInhibitIdle)
            << QVariantMap{{QStringLiteral("reason"), handle.why}};
    // The late handler may run after this call has returned, so it has its own copy of the bus
    // connection and does not touch the handle. It closes a request granted after the wait, which
    // no handle would know of.
    const QDBusReply<QDBusObjectPath> reply = calls_.call(
        sessionBus_, message, callTimeoutMs_, [bus = sessionBus_](const QDBusMessage& late) {
            if (isGrant(late))
                BoundedDBusCalls::send(
                    bus, call(kPortalService,
                              qdbus_cast<QDBusObjectPath>(late.arguments().constFirst()).path(),
                              kPortalRequest, "Close"));
        });
    if (!reply.isValid())
        return returnCodeForDBusError(reply.error().name());
    handle.portalRequest = reply.value().path();
    return iokit::kSuccess;
}

ReturnCode DBusPowerAssertions::lockLogind(const QString& why, Handle& handle) {
    if (!systemBus_.isConnected())
        return iokit::kUnsupported;
    // A late descriptor is closed with the late reply that carries it, which ends that lock.
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        calls_.call(systemBus_, logindInhibit(why, handle.type), callTimeoutMs_);
    if (!reply.isValid())
        return returnCodeForDBusError(reply.error().name());
    // A reply can be well formed and still carry no usable descriptor, and without one there is no
    // lock.
    if (!reply.value().isValid())
        return iokit::kError;
    // This copy keeps the lock alive once the reply is gone.
    handle.logindLock = reply.value();
    return iokit::kSuccess;
}

ReturnCode DBusPowerAssertions::inhibit(Service service, Handle& handle) {
    if (!sessionBus_.isConnected())
        return iokit::kUnsupported;
    // Settled once, before the call: the late handler and the stored cookie both need the very
    // name that was asked, even if the other power manager name gains an owner meanwhile.
    const QString destination = service == Service::ScreenSaver ? kScreenSaverService
                                : service == Service::Session   ? kSessionService
                                                                : powerManagerName();
    const QDBusReply<quint32> reply = calls_.call(
        sessionBus_, inhibitMessage(service, destination, handle.why, handle.type), callTimeoutMs_,
        [bus = sessionBus_, service, destination](const QDBusMessage& late) {
            // A cookie granted after the wait is returned at once; nothing else would know its
            // number, and the service would go on inhibiting.
            if (isGrant(late))
                BoundedDBusCalls::send(
                    bus,
                    uninhibitMessage(service, destination, late.arguments().constFirst().toUInt()));
        });
    if (!reply.isValid())
        return returnCodeForDBusError(reply.error().name());
    handle.cookies[service] = Cookie{reply.value(), destination};
    return iokit::kSuccess;
}

// Builds the request for both first grants and retakes, so the two ask for the same thing. Only
// the session manager and logind are told the type, through a flag or a lock kind; the other two
// services have one sort of inhibition each.
QDBusMessage DBusPowerAssertions::inhibitMessage(Service service, const QString& destination,
                                                 const QString& why, AssertionType type) const {
    QDBusMessage message;
    switch (service) {
    case Service::ScreenSaver:
        message = call(destination, kScreenSaverPath, kScreenSaverService, "Inhibit");
        message << QStringLiteral("Kelo") << why;
        break;
    case Service::Session:
        message = call(destination, kSessionPath, kSessionService, "Inhibit");
        // The zero stands for no window, and the flag comes after the reason.
        message << applicationId_ << quint32{0} << why
                << (isSystem(type) ? kSessionInhibitSuspend : kSessionInhibitIdle);
        break;
    case Service::PowerManager:
        message = call(destination, kPowerManagerPath, kPowerManagerInterface, "Inhibit");
        message << QStringLiteral("Kelo") << why;
        break;
    case Service::Logind:
        message = logindInhibit(why, type);
        break;
    }
    return message;
}

ReturnCode DBusPowerAssertions::release(AssertionId id) {
    // The handle leaves the table before any service is called. A second release of the same
    // identifier gets kNotFound, and a retake still under way finds no handle and returns its
    // grant.
    Handle handle;
    {
        std::lock_guard lock(mutex_);
        const auto it = handles_.find(id);
        if (it == handles_.end())
            return iokit::kNotFound;
        handle = std::move(it->second);
        handles_.erase(it);
    }
    return giveBack(handle);
}

// Undoes what the handle records and then clears it, so a second pass over the same handle would
// find nothing to release. A failing step does not stop the later ones.
ReturnCode DBusPowerAssertions::giveBack(Handle& handle) {
    ReturnCode code = iokit::kSuccess;
    for (const auto& [service, cookie] : handle.cookies) {
        const ReturnCode given = uninhibit(service, cookie);
        // Only the screen saver's answer counts, as before: the others are optional.
        if (service == Service::ScreenSaver)
            code = given;
    }
    handle.cookies.clear();
    if (handle.x11Suspension)
        x11_->release();
    if (handle.idleReset)
        pulse_->release(X11ActivityPulse::Kind::IdleReset);
    if (handle.deactivation)
        pulse_->release(X11ActivityPulse::Kind::XScreenSaverDeactivate);
    if (handle.waylandInhibit)
        wayland_->release();
    // Close goes to the request's own path, not to the portal's. Its answer is waited for but does
    // not affect the result.
    if (!handle.portalRequest.isEmpty())
        calls_.call(sessionBus_,
                    call(kPortalService, handle.portalRequest, kPortalRequest, "Close"),
                    callTimeoutMs_);
    handle.portalRequest.clear();
    handle.x11Suspension = handle.idleReset = handle.deactivation = handle.waylandInhibit = false;
    // Dropping the last copy of the descriptor closes it, which releases the logind lock.
    handle.logindLock = QDBusUnixFileDescriptor();
    return code;
}

// A NoReply error becomes kTimeout and is returned, while ServiceUnknown becomes kUnsupported
// inside and is reported as success. Without a session bus no message can be sent, and the answer
// is kUnsupported.
ReturnCode DBusPowerAssertions::uninhibit(Service service, const Cookie& cookie) {
    if (!sessionBus_.isConnected())
        return iokit::kUnsupported;
    const QDBusMessage reply = calls_.call(
        sessionBus_, uninhibitMessage(service, cookie.service, cookie.value), callTimeoutMs_);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return iokit::kSuccess;
    // Only an unanswered release may still be holding. A service that refused the cookie or is
    // gone no longer holds it (it restarted and forgot, or went with its inhibitions).
    const ReturnCode code = returnCodeForDBusError(reply.errorName());
    return code == iokit::kTimeout ? code : iokit::kSuccess;
}

// Reads what the handle has now instead of surveying the desktop, so a cookie dropped by
// serviceGone disappears from the list and a retaken one shows up again.
std::vector<AwakeMeans> DBusPowerAssertions::heldBy(const Handle& handle) const {
    std::vector<AwakeMeans> by;
    if (handle.logindLock.isValid())
        by.push_back(isSystem(handle.type) ? AwakeMeans::LogindSleep : AwakeMeans::LogindIdle);
    if (handle.cookies.count(Service::PowerManager))
        by.push_back(AwakeMeans::PowerManager);
    if (handle.cookies.count(Service::Session))
        by.push_back(AwakeMeans::SessionManager);
    if (handle.cookies.count(Service::ScreenSaver))
        by.push_back(AwakeMeans::ScreenSaver);
    if (handle.deactivation)
        by.push_back(AwakeMeans::XScreenSaverDeactivate);
    if (handle.x11Suspension)
        by.push_back(AwakeMeans::XSaverSuspend);
    if (handle.idleReset)
        by.push_back(AwakeMeans::XIdleReset);
    if (handle.waylandInhibit)
        by.push_back(AwakeMeans::WaylandIdleInhibit);
    if (!handle.portalRequest.isEmpty())
        by.push_back(AwakeMeans::Portal);
    return by;
}

// Some means of a system assertion hold back the display as well: the X idle time (xscreensaver
// and the X server's saver read it) and XFCE's power manager, which stops blanking while any
// inhibition is held. KDE's, under the other name, does not.
bool DBusPowerAssertions::keepsDisplayOnToo(AwakeMeans means, const Handle& handle) {
    if (means == AwakeMeans::XIdleReset)
        return true;
    // A cookie from org.freedesktop.PowerManagement counts for the display; one from
    // org.freedesktop.PowerManagement.Inhibit does not.
    const auto it = handle.cookies.find(Service::PowerManager);
    return means == AwakeMeans::PowerManager && it != handle.cookies.end() &&
           it->second.service == kPowerManagerService;
}

// Sums up the filed handles for display to people. The two flags follow the assertions' types,
// while the two name lists follow what the means really affect.
HeldMeans DBusPowerAssertions::held() {
    const bool x11 = x11_ || pulse_;
    HeldMeans held;
    std::lock_guard lock(mutex_);
    for (const auto& [id, handle] : handles_) {
        const bool system = isSystem(handle.type);
        (system ? held.system : held.display) = true;
        const auto add = [](std::vector<std::string>& names, AwakeMeans means) {
            const std::string name = awakeMeansName(means);
            // Several assertions can use the same means, and both logind kinds share one name;
            // each name is listed once.
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        };
        for (const AwakeMeans means : heldBy(handle)) {
            if (system)
                add(held.systemBy, means);
            // A system assertion held through XIdleReset puts "X idle time" in both lists, yet the
            // display flag stays false unless a display assertion exists too.
            if (system ? keepsDisplayOnToo(means, handle) : keepsDisplayOn(means, x11))
                add(held.displayBy, means);
        }
    }
    return held;
}

// The watchers are made on the receiving thread, where their signals are handled and where their
// parent lives. The blocking connection means they are in place before the constructor goes on.
// Calling this from the receiving thread itself would deadlock.
void DBusPowerAssertions::watchServices() {
    QObject* context = calls_.context();
    QMetaObject::invokeMethod(
        context,
        [this, context] {
            const auto watch = [this, context](const QDBusConnection& bus, const QString& name,
                                               Service service) {
                if (!bus.isConnected())
                    return;
                auto* watcher =
                    new QDBusServiceWatcher(name, bus,
                                            QDBusServiceWatcher::WatchForRegistration |
                                                QDBusServiceWatcher::WatchForUnregistration,
                                            context);
                QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, context,
                                 [this, service, name] { serviceGone(service, name); });
                QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, context,
                                 [this, service, name] { serviceBack(service, name); });
            };
            watch(systemBus_, kLogindService, Service::Logind);
            watch(sessionBus_, kScreenSaverService, Service::ScreenSaver);
            watch(sessionBus_, kSessionService, Service::Session);
            // Both names lead to the same service kind, so the handlers also get the name to tell
            // which of the two came or went.
            watch(sessionBus_, kPowerManagerInhibitService, Service::PowerManager);
            watch(sessionBus_, kPowerManagerService, Service::PowerManager);
        },
        Qt::BlockingQueuedConnection);
}

void DBusPowerAssertions::serviceGone(Service service, const QString& name) {
    // What a service granted ended with it; the handles keep only what to take again.
    std::lock_guard lock(mutex_);
    for (auto& [id, handle] : handles_) {
        const auto it = handle.cookies.find(service);
        // The name has to match as well: a cookie from one power manager name stays when the other
        // loses its owner. Logind locks are not cookies, so for logind this loop changes nothing.
        if (it != handle.cookies.end() && it->second.service == name)
            handle.cookies.erase(it);
    }
}

// Asks again on behalf of each handle that would use this service and has no cookie from it. That
// includes handles made before the service first ran, so they gain a means they did not start
// with.
void DBusPowerAssertions::serviceBack(Service service, const QString& name) {
    std::lock_guard lock(mutex_);
    for (auto& [id, handle] : handles_) {
        const bool system = isSystem(handle.type);
        // Follows the choice in awakeMeansFor: logind and the session manager serve both types,
        // the screen saver only display assertions, the power manager only system ones.
        const bool wanted = service == Service::Logind || service == Service::Session ||
                            (service == Service::ScreenSaver && !system) ||
                            (service == Service::PowerManager && system);
        // A handle with a cookie under one power manager name is not given a second when the other
        // name appears. Logind never has an entry among the cookies, so its return always leads to
        // a new lock.
        if (wanted && !handle.cookies.count(service))
            retake(service, name, id, handle.why, handle.type);
    }
}

// Runs on the receiving thread, so it cannot wait there for a reply: the grant is filed when it
// comes, or given back if its assertion was released meanwhile or holds one already.
void DBusPowerAssertions::retake(Service service, const QString& name, AssertionId id,
                                 const QString& why, AssertionType type) {
    const QDBusConnection& bus = service == Service::Logind ? systemBus_ : sessionBus_;
    // The call is only started here, while serviceBack still holds mutex_. The handler below runs
    // later from the event loop and can take the mutex itself.
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(inhibitMessage(service, name, why, type), callTimeoutMs_), calls_.context());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, calls_.context(),
        [this, watcher, service, id, name] {
            const QDBusMessage reply = watcher->reply();
            watcher->deleteLater();
            // A refused or unanswered retake leaves the handle as it is; the next try comes when
            // the service registers again.
            if (!isGrant(reply))
                return;
            std::lock_guard lock(mutex_);
            // Looked up anew by identifier, because the table was unlocked during the wait and the
            // handle may have been released.
            const auto it = handles_.find(id);
            if (service == Service::Logind) {
                // Replacing the descriptor closes the one the earlier logind handed out.
                if (it != handles_.end())
                    it->second.logindLock =
                        qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
                // If the assertion is gone, the new descriptor is not stored and closes along with
                // the reply, which ends that lock.
                return;
            }
            const quint32 cookie = reply.arguments().constFirst().toUInt();
            if (it == handles_.end() || it->second.cookies.count(service)) {
                // Sent without waiting for an answer, since a wait on this thread would block the
                // very thread that receives replies.
                BoundedDBusCalls::send(sessionBus_, uninhibitMessage(service, name, cookie));
                return;
            }
            // Stored with the name that granted it, so release goes back to the same service and
            // serviceGone can recognise it.
            it->second.cookies[service] = Cookie{cookie, name};
        });
}

} // namespace kelo
