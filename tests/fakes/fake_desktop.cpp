// Fake desktop services for tests. Registers, on the buses named by DBUS_SYSTEM_BUS_ADDRESS
// and DBUS_SESSION_BUS_ADDRESS:
//   system:  org.freedesktop.login1 (Inhibit, ListInhibitors)
//   session: org.freedesktop.ScreenSaver, org.kde.StatusNotifierWatcher, with --gnome
//            org.gnome.SessionManager (Inhibit, Uninhibit, GetInhibitors and an Inhibitor
//            object for each), with --power-manager org.freedesktop.PowerManagement
//            (its Inhibit interface, under XFCE's name, with KDE's ListInhibitions), with --portal
//            org.freedesktop.portal.Desktop (its Inhibit interface; --portal-shortcuts adds its
//            GlobalShortcuts, binding Meta+K whatever is asked) and with --notifications
//            org.freedesktop.Notifications
// and on each bus app.kelo.FakeDesktop at /app/kelo/FakeDesktop with Held() -> as, listing
// every inhibition still held as "service|who|why", Taken() -> as, every inhibition handed out
// so far in the same form and in order, Items() -> as, the tray items, StartScreenSaver(),
// which brings up the screen saver service when it was left out, and Notices() -> as, every
// notification shown, in order, as "app|summary|body".
// StartPowerManager() brings up the power manager when it was left out.
// SetDelay(service, ms) makes "logind", "screensaver", "gnome" or "power" answer Inhibit that many
// milliseconds late (granting at once, as a busy service does), or never for a negative value;
// "logind-list", "gnome-list" and "power-list" do the same to ListInhibitors, GetInhibitors and
// ListInhibitions;
// RefuseNext(service) makes "logind" or "screensaver" refuse its next Inhibit with AccessDenied,
// as a policy that says no does;
// StopScreenSaver() takes the screen saver service off the bus, forgetting what it granted, as
// a crash or a shell restart does (StartScreenSaver brings it back);
// ForgetScreenSaverInhibitions() drops its grants while it stays on the bus, after which it
// refuses their cookies.
// Options --no-logind and --no-screensaver leave those services out; --no-watcher leaves out
// the tray host, and --watcher-after=MS registers it only after that many milliseconds.
// --notification-actions makes the notification service list the "actions" capability;
// NoticeActions() -> as gives the last notice's actions as "id|label", InvokeAction(action)
// -> b picks one on the last notice (ActionInvoked, then NotificationClosed as servers do),
// Closed() -> as lists the summaries of notices withdrawn with CloseNotification, and
// SetNotificationActions(b) changes the capability while the service leaves and comes back
// under a new owner registration, as a restarted server does.
// --upower puts org.freedesktop.UPower on the system bus with a present battery at 100 % on
// mains power; SetBattery(present, onBattery, percentage) changes it (with PropertiesChanged),
// StartUPower() -> b brings UPower up (when left out or stopped) and StopUPower() -> b takes it
// off the bus.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace {

// logind's ListInhibitors entry: what, who, why, mode, uid, pid.
struct LogindInhibitor {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};
// KDE's ListInhibitions entry: application, reason.
struct PowerInhibition {
    QString who, why;
};

} // namespace

Q_DECLARE_METATYPE(LogindInhibitor)
Q_DECLARE_METATYPE(PowerInhibition)

QDBusArgument& operator<<(QDBusArgument& out, const LogindInhibitor& inhibitor) {
    out.beginStructure();
    out << inhibitor.what << inhibitor.who << inhibitor.why << inhibitor.mode << inhibitor.uid
        << inhibitor.pid;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, LogindInhibitor& inhibitor) {
    in.beginStructure();
    in >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid >>
        inhibitor.pid;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const PowerInhibition& inhibition) {
    out.beginStructure();
    out << inhibition.who << inhibition.why;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PowerInhibition& inhibition) {
    in.beginStructure();
    in >> inhibition.who >> inhibition.why;
    in.endStructure();
    return in;
}

// Outside the anonymous namespace: QtDBus matches the list's type by its name.
// One entry of the portal's shortcut lists, a(sa{sv}).
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}
Q_DECLARE_METATYPE(PortalShortcutEntry)

namespace {

struct Inhibition {
    QString service;
    QString who;
    QString why;
    int watchFd = -1; // read end of the pipe handed out by logind; hung up when released
    QString owner;    // the caller's unique bus name: its inhibitions end when it goes away
    uint pid = 0;     // logind's: the caller's process
};

class Registry : public QObject {
    Q_OBJECT
public:
    std::map<quint32, Inhibition> held;
    QStringList items;
    QStringList taken;
    QStringList notices;
    quint32 next = 1;
    // Notifications: the capability, the last notice's id and actions, summaries by id.
    bool notificationActions = false;
    uint lastNotice = 0;
    QStringList lastActions;
    std::map<uint, QString> summaries;
    QStringList closed;
    // UPower's display device and OnBattery.
    bool batteryPresent = true;
    bool onBattery = false;
    double percentage = 100;

    quint32 add(Inhibition inhibition) {
        const quint32 cookie = next++;
        taken << inhibition.service + "|" + inhibition.who + "|" + inhibition.why;
        held.emplace(cookie, std::move(inhibition));
        return cookie;
    }
    bool remove(quint32 cookie) { return held.erase(cookie) > 0; }

    QStringList list() {
        QStringList out;
        // Asked once per caller: a caller may hold thousands.
        std::map<QString, bool> present;
        const auto onBus = [&present](const QString& owner) {
            const auto [it, added] = present.emplace(owner, false);
            if (added)
                it->second =
                    QDBusConnection::sessionBus().interface()->isServiceRegistered(owner).value();
            return it->second;
        };
        for (auto it = held.begin(); it != held.end();) {
            const Inhibition& inh = it->second;
            // Like the real services, drop what a vanished caller held.
            if (!inh.owner.isEmpty() && !onBus(inh.owner)) {
                it = held.erase(it);
                continue;
            }
            if (inh.watchFd >= 0) {
                pollfd pfd{inh.watchFd, POLLIN, 0};
                if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
                    ::close(inh.watchFd);
                    it = held.erase(it);
                    continue;
                }
            }
            out << inh.service + "|" + inh.who + "|" + inh.why;
            ++it;
        }
        return out;
    }
};

Registry* registry = nullptr;
std::map<QString, int> inhibitDelays; // by service: "logind", "screensaver", "gnome"
std::map<QString, int> refusals;      // Inhibit calls still to refuse, by service

// Refuses this Inhibit when RefuseNext asked for it; true when it did.
bool refused(const QString& service, const QDBusMessage& message) {
    int& left = refusals[service];
    if (left <= 0)
        return false;
    --left;
    message.setDelayedReply(true);
    QDBusConnection bus =
        service == "logind" ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    bus.send(
        message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "Permission denied"));
    return true;
}

// Answers an Inhibit now, later or never, as SetDelay asked for that service.
template <typename Value>
Value answerInhibit(const QString& service, const QDBusMessage& message, const Value& value) {
    const auto it = inhibitDelays.find(service);
    if (it == inhibitDelays.end() || it->second == 0)
        return value;
    message.setDelayedReply(true);
    if (it->second > 0) {
        const bool system = service == "logind";
        QTimer::singleShot(it->second, registry, [message, value, system] {
            QDBusConnection bus =
                system ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
            bus.send(message.createReply(QVariant::fromValue(value)));
        });
    }
    return value;
}

// Answers a listing now, later or never, as SetDelay asked for `key`.
template <typename Value>
Value answerList(const QString& key, bool system, const QDBusMessage& message, const Value& value) {
    const auto it = inhibitDelays.find(key);
    if (it == inhibitDelays.end() || it->second == 0)
        return value;
    message.setDelayedReply(true);
    if (it->second > 0)
        QTimer::singleShot(it->second, registry, [message, value, system] {
            QDBusConnection bus =
                system ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
            bus.send(message.createReply(QVariant::fromValue(value)));
        });
    return value;
}

// The inhibitions still held whose service starts with `prefix`, by cookie.
std::vector<std::pair<quint32, const Inhibition*>> heldFor(const QString& prefix) {
    registry->list(); // drops what ended
    std::vector<std::pair<quint32, const Inhibition*>> out;
    for (const auto& [cookie, inhibition] : registry->held)
        if (inhibition.service.startsWith(prefix))
            out.emplace_back(cookie, &inhibition);
    return out;
}

class LogindAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit LogindAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {
        setAutoRelaySignals(true);
    }
public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode, const QDBusMessage& message) {
        if (refused("logind", message))
            return {};
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        const uint pid = QDBusConnection::systemBus().interface()->servicePid(message.service());
        registry->add({"logind:" + what + ":" + mode, who, why, fds[0], {}, pid});
        QDBusUnixFileDescriptor handed(fds[1]); // dups
        ::close(fds[1]);
        return answerInhibit("logind", message, handed);
    }
    QList<LogindInhibitor> ListInhibitors(const QDBusMessage& message) {
        QList<LogindInhibitor> out;
        for (const auto& [cookie, inhibition] : heldFor("logind:")) {
            // "logind:" what (itself colon-separated) ":" mode
            const QString& service = inhibition->service;
            const qsizetype last = service.lastIndexOf(':');
            out.append({service.mid(7, last - 7), inhibition->who, inhibition->why,
                        service.mid(last + 1), static_cast<uint>(::getuid()), inhibition->pid});
        }
        return answerList("logind-list", true, message, out);
    }
};

class ScreenSaverAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit ScreenSaverAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {
        setAutoRelaySignals(true);
    }
public slots:
    uint Inhibit(const QString& app, const QString& reason, const QDBusMessage& message) {
        if (refused("screensaver", message))
            return 0;
        const uint cookie = registry->add({"screensaver", app, reason, -1, message.service()});
        return answerInhibit("screensaver", message, cookie);
    }
    // Like real services, refuses a cookie it does not know.
    void UnInhibit(uint cookie, const QDBusMessage& message) {
        if (registry->remove(cookie))
            return;
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(
            message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", "no such cookie"));
    }
};

QString gnomeInhibitorPath(quint32 cookie) {
    return "/org/gnome/SessionManager/Inhibitor" + QString::number(cookie);
}

// One of the session manager's inhibitors, as an object of its own; it answers with an error
// once its inhibition has ended.
class GnomeInhibitorAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager.Inhibitor")
public:
    GnomeInhibitorAdaptor(QObject* parent, quint32 cookie)
        : QDBusAbstractAdaptor(parent), cookie_(cookie) {}
public slots:
    QString GetAppId(const QDBusMessage& message) {
        const Inhibition* held = find(message);
        return held ? held->who : QString();
    }
    QString GetReason(const QDBusMessage& message) {
        const Inhibition* held = find(message);
        return held ? held->why : QString();
    }
    uint GetFlags(const QDBusMessage& message) {
        const Inhibition* held = find(message);
        return held ? held->service.mid(6).toUInt() : 0;
    }

private:
    const Inhibition* find(const QDBusMessage& message) const {
        const auto it = registry->held.find(cookie_);
        if (it != registry->held.end())
            return &it->second;
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(
            "org.freedesktop.DBus.Error.UnknownObject", "the inhibitor has gone"));
        return nullptr;
    }
    quint32 cookie_;
};

class GnomeSessionAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
public:
    explicit GnomeSessionAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {
        setAutoRelaySignals(true);
    }
public slots:
    uint Inhibit(const QString& app, uint, const QString& reason, uint flags,
                 const QDBusMessage& message) {
        const uint cookie =
            registry->add({"gnome:" + QString::number(flags), app, reason, -1, message.service()});
        auto* object = new QObject(registry);
        new GnomeInhibitorAdaptor(object, cookie);
        QDBusConnection::sessionBus().registerObject(gnomeInhibitorPath(cookie), object);
        return answerInhibit("gnome", message, cookie);
    }
    void Uninhibit(uint cookie) { registry->remove(cookie); }
    QList<QDBusObjectPath> GetInhibitors(const QDBusMessage& message) {
        QList<QDBusObjectPath> out;
        for (const auto& [cookie, inhibition] : heldFor("gnome:"))
            out.append(QDBusObjectPath(gnomeInhibitorPath(cookie)));
        return answerList("gnome-list", false, message, out);
    }
};

class PowerManagerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PowerManagement.Inhibit")
public:
    explicit PowerManagerAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {
        setAutoRelaySignals(true);
    }
public slots:
    uint Inhibit(const QString& app, const QString& reason, const QDBusMessage& message) {
        const uint cookie = registry->add({"power", app, reason, -1, message.service()});
        return answerInhibit("power", message, cookie);
    }
    void UnInhibit(uint cookie) { registry->remove(cookie); }
    QList<PowerInhibition> ListInhibitions(const QDBusMessage& message) {
        QList<PowerInhibition> out;
        for (const auto& [cookie, inhibition] : heldFor("power"))
            out.append({inhibition->who, inhibition->why});
        return answerList("power-list", false, message, out);
    }
};

// The desktop portal's Inhibit: each grant is a request object of its own, which Close ends.
class PortalRequestAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    PortalRequestAdaptor(QObject* parent, quint32 cookie, QString path)
        : QDBusAbstractAdaptor(parent), cookie_(cookie), path_(std::move(path)) {}
public slots:
    void Close() {
        registry->remove(cookie_);
        QDBusConnection::sessionBus().unregisterObject(path_);
        parent()->deleteLater();
    }

private:
    quint32 cookie_;
    QString path_;
};

class PortalInhibitAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit PortalInhibitAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options,
                            const QDBusMessage& message) {
        const quint32 cookie =
            registry->add({"portal:" + QString::number(flags), window,
                           options.value("reason").toString(), -1, message.service()});
        const QString path = "/org/freedesktop/portal/desktop/request/" + QString::number(cookie);
        auto* object = new QObject(registry);
        new PortalRequestAdaptor(object, cookie, path);
        QDBusConnection::sessionBus().registerObject(path, object);
        return QDBusObjectPath(path);
    }
};

// The desktop's keys for a shortcut, whatever was asked for, as a desktop that lets the person
// choose them when binding (KDE Plasma 6); the session and ids last bound, for a later change.
QString portalTrigger = "Meta+K";
QString portalSession;
QStringList portalIds;

void emitPortalShortcutsChanged(const QString& trigger) {
    QList<PortalShortcutEntry> entries;
    for (const QString& id : portalIds)
        entries.append({id, {{"trigger_description", trigger}}});
    QDBusMessage signal =
        QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                   "org.freedesktop.portal.GlobalShortcuts", "ShortcutsChanged");
    signal << QVariant::fromValue(QDBusObjectPath(portalSession)) << QVariant::fromValue(entries);
    QDBusConnection::sessionBus().send(signal);
}

// The portal's GlobalShortcuts, answering each request through its Request's Response.
class PortalShortcutsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    explicit PortalShortcutsAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    uint version() const { return 1; }
public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message) {
        const QString session = "/org/freedesktop/portal/desktop/session/" + sender(message) + "/" +
                                options.value("session_handle_token").toString();
        return answer(message, options, {{"session_handle", session}});
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const QList<PortalShortcutEntry>& shortcuts, const QString&,
                                  const QVariantMap& options, const QDBusMessage& message) {
        portalSession = session.path();
        portalIds.clear();
        QList<PortalShortcutEntry> bound;
        for (const PortalShortcutEntry& entry : shortcuts) {
            portalIds << entry.id;
            bound.append({entry.id, {{"trigger_description", portalTrigger}}});
        }
        return answer(message, options, {{"shortcuts", QVariant::fromValue(bound)}});
    }

private:
    static QString sender(const QDBusMessage& message) {
        return message.service().mid(1).replace('.', '_');
    }
    QDBusObjectPath answer(const QDBusMessage& message, const QVariantMap& options,
                           const QVariantMap& results) {
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender(message) + "/" +
                             options.value("handle_token").toString();
        QTimer::singleShot(20, this, [path, results] {
            QDBusMessage signal =
                QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            signal << 0u << results;
            QDBusConnection::sessionBus().send(signal);
        });
        return QDBusObjectPath(path);
    }
};

class NotificationsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationsAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {
        setAutoRelaySignals(true);
    }
public slots:
    uint Notify(const QString& app, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int) {
        registry->notices << app + "|" + summary + "|" + body;
        const uint id = replaces != 0 ? replaces : static_cast<uint>(registry->notices.size());
        registry->lastNotice = id;
        registry->summaries[id] = summary;
        registry->lastActions.clear();
        for (qsizetype i = 0; i + 1 < actions.size(); i += 2)
            registry->lastActions << actions[i] + "|" + actions[i + 1];
        return id;
    }
    QStringList GetCapabilities() {
        return registry->notificationActions ? QStringList{"body", "actions"} : QStringList{"body"};
    }
    void CloseNotification(uint id) {
        registry->closed << registry->summaries[id];
        emitNotificationSignal("NotificationClosed", {id, 3u});
    }

public:
    static void emitNotificationSignal(const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", name);
        signal.setArguments(arguments);
        QDBusConnection::sessionBus().send(signal);
    }
};

// UPower's manager object (OnBattery) and its display device.
class UPowerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery READ onBattery)
    Q_PROPERTY(QString DaemonVersion READ daemonVersion)
public:
    explicit UPowerAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool onBattery() const { return registry->onBattery; }
    QString daemonVersion() const { return "fake"; }
};

class UPowerDeviceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(bool IsPresent READ isPresent)
    Q_PROPERTY(uint Type READ type)
    Q_PROPERTY(double Percentage READ percentage)
public:
    explicit UPowerDeviceAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool isPresent() const { return registry->batteryPresent; }
    // A summary device without batteries has the unknown type.
    uint type() const { return registry->batteryPresent ? 2u : 0u; }
    double percentage() const { return registry->batteryPresent ? registry->percentage : 0.0; }
};

class WatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit WatcherAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {
        setAutoRelaySignals(true);
    }
    QStringList items() const { return registry->items; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        const QString item = service.startsWith('/') ? message.service() + service : service;
        registry->items << item;
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString&) {}
signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
};

class TestAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.kelo.FakeDesktop")
public:
    explicit TestAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {
        setAutoRelaySignals(true);
    }
public slots:
    QStringList Held() { return registry->list(); }
    QStringList Taken() { return registry->taken; }
    QStringList Items() { return registry->items; }
    bool StartScreenSaver();
    bool StopScreenSaver();
    bool StartPowerManager();
    void ForgetScreenSaverInhibitions();
    void SetDelay(const QString& service, int ms) { inhibitDelays[service] = ms; }
    void RefuseNext(const QString& service) { ++refusals[service]; }
    QStringList Notices() { return registry->notices; }
    QStringList NoticeActions() { return registry->lastActions; }
    bool InvokeAction(const QString& action);
    QStringList Closed() { return registry->closed; }
    bool SetNotificationActions(bool offered);
    void SetBattery(bool present, bool onBattery, double percentage);
    bool StartUPower();
    bool StopUPower();
    // The person changes the keys of the shortcuts bound through the portal in its settings.
    void ChangeShortcutKeys(const QString& trigger) { emitPortalShortcutsChanged(trigger); }
};

void forgetScreenSaverInhibitions() {
    for (auto it = registry->held.begin(); it != registry->held.end();)
        it = it->second.service == "screensaver" ? registry->held.erase(it) : std::next(it);
}

template <typename Adaptor>
bool publish(QDBusConnection bus, const QString& service, const QString& path) {
    auto* object = new QObject(registry);
    new Adaptor(object);
    return bus.registerObject(path, object) && bus.registerService(service);
}

bool TestAdaptor::StartScreenSaver() {
    return publish<ScreenSaverAdaptor>(QDBusConnection::sessionBus(), "org.freedesktop.ScreenSaver",
                                       "/org/freedesktop/ScreenSaver");
}

bool TestAdaptor::StartPowerManager() {
    return publish<PowerManagerAdaptor>(QDBusConnection::sessionBus(),
                                        "org.freedesktop.PowerManagement",
                                        "/org/freedesktop/PowerManagement/Inhibit");
}

void TestAdaptor::ForgetScreenSaverInhibitions() {
    forgetScreenSaverInhibitions();
}

bool TestAdaptor::StopScreenSaver() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject("/org/freedesktop/ScreenSaver");
    forgetScreenSaverInhibitions();
    return bus.unregisterService("org.freedesktop.ScreenSaver");
}

bool TestAdaptor::InvokeAction(const QString& action) {
    if (registry->lastNotice == 0)
        return false;
    const uint id = registry->lastNotice;
    NotificationsAdaptor::emitNotificationSignal("ActionInvoked", {id, action});
    NotificationsAdaptor::emitNotificationSignal("NotificationClosed", {id, 2u});
    return true;
}

bool TestAdaptor::SetNotificationActions(bool offered) {
    registry->notificationActions = offered;
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.unregisterService("org.freedesktop.Notifications") &&
           bus.registerService("org.freedesktop.Notifications");
}

const QString kUPowerPath = "/org/freedesktop/UPower";
const QString kDisplayDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";

void propertiesChanged(const QString& path, const QString& interface, const QVariantMap& changed) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << interface << changed << QStringList{};
    QDBusConnection::systemBus().send(signal);
}

void TestAdaptor::SetBattery(bool present, bool onBattery, double percentage) {
    registry->batteryPresent = present;
    registry->onBattery = onBattery;
    registry->percentage = percentage;
    propertiesChanged(kDisplayDevicePath, "org.freedesktop.UPower.Device",
                      {{"IsPresent", present},
                       {"Type", QVariant::fromValue(present ? 2u : 0u)},
                       {"Percentage", present ? percentage : 0.0}});
    propertiesChanged(kUPowerPath, "org.freedesktop.UPower", {{"OnBattery", onBattery}});
}

bool startUPower() {
    QDBusConnection bus = QDBusConnection::systemBus();
    auto* manager = new QObject(registry);
    new UPowerAdaptor(manager);
    auto* device = new QObject(registry);
    new UPowerDeviceAdaptor(device);
    return bus.registerObject(kUPowerPath, manager) &&
           bus.registerObject(kDisplayDevicePath, device) &&
           bus.registerService("org.freedesktop.UPower");
}

bool TestAdaptor::StartUPower() {
    return startUPower();
}

bool TestAdaptor::StopUPower() {
    QDBusConnection bus = QDBusConnection::systemBus();
    bus.unregisterObject(kUPowerPath);
    bus.unregisterObject(kDisplayDevicePath);
    return bus.unregisterService("org.freedesktop.UPower");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qDBusRegisterMetaType<LogindInhibitor>();
    qDBusRegisterMetaType<QList<LogindInhibitor>>();
    qDBusRegisterMetaType<PowerInhibition>();
    qDBusRegisterMetaType<QList<PowerInhibition>>();
    registry = new Registry;

    QDBusConnection system = QDBusConnection::systemBus();
    QDBusConnection session = QDBusConnection::sessionBus();
    bool ok = true;
    if (!args.contains("--no-logind"))
        ok &= publish<LogindAdaptor>(system, "org.freedesktop.login1", "/org/freedesktop/login1");
    if (!args.contains("--no-screensaver"))
        ok &= publish<ScreenSaverAdaptor>(session, "org.freedesktop.ScreenSaver",
                                          "/org/freedesktop/ScreenSaver");
    if (args.contains("--gnome"))
        ok &= publish<GnomeSessionAdaptor>(session, "org.gnome.SessionManager",
                                           "/org/gnome/SessionManager");
    if (args.contains("--power-manager"))
        ok &= publish<PowerManagerAdaptor>(session, "org.freedesktop.PowerManagement",
                                           "/org/freedesktop/PowerManagement/Inhibit");
    if (args.contains("--portal") || args.contains("--portal-shortcuts")) {
        qDBusRegisterMetaType<PortalShortcutEntry>();
        qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
        auto* portal = new QObject(registry);
        if (args.contains("--portal"))
            new PortalInhibitAdaptor(portal);
        if (args.contains("--portal-shortcuts"))
            new PortalShortcutsAdaptor(portal);
        ok &= session.registerObject("/org/freedesktop/portal/desktop", portal) &&
              session.registerService("org.freedesktop.portal.Desktop");
    }
    if (args.contains("--notifications"))
        ok &= publish<NotificationsAdaptor>(session, "org.freedesktop.Notifications",
                                            "/org/freedesktop/Notifications");
    registry->notificationActions = args.contains("--notification-actions");
    if (args.contains("--upower"))
        ok &= startUPower();
    int watcherDelay = 0;
    for (const QString& arg : args)
        if (arg.startsWith("--watcher-after="))
            watcherDelay = arg.mid(16).toInt();
    // The test adaptor lives on the watcher's object path's service too, so it is published
    // on its own path below; a late watcher only delays the StatusNotifierWatcher name.
    if (!args.contains("--no-watcher")) {
        auto* object = new QObject(registry);
        new WatcherAdaptor(object);
        ok &= session.registerObject("/StatusNotifierWatcher", object);
        QTimer::singleShot(watcherDelay, registry, [session]() mutable {
            if (!session.registerService("org.kde.StatusNotifierWatcher"))
                std::fprintf(stderr, "fake desktop: could not register the watcher\n");
        });
    }
    ok &= session.registerService("app.kelo.FakeDesktop");
    for (QDBusConnection bus : {system, session}) {
        auto* object = new QObject(registry);
        new TestAdaptor(object);
        ok &= bus.registerObject("/app/kelo/FakeDesktop", object);
    }
    if (!ok) {
        std::fprintf(stderr, "fake desktop: could not register its services\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_desktop.moc"
