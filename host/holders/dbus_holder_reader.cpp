#include "holders/dbus_holder_reader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDeadlineTimer>

#include <array>
#include <vector>

namespace kelo {

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionService = QStringLiteral("org.gnome.SessionManager");
const QString kSessionPath = QStringLiteral("/org/gnome/SessionManager");
const QString kSessionInhibitor = QStringLiteral("org.gnome.SessionManager.Inhibitor");
const QString kPowerService = QStringLiteral("org.freedesktop.PowerManagement");
const QString kPowerPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString kPowerInterface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
// Plasma 5 lists the inhibitions on its policy agent.
const QString kPolicyAgentService = QStringLiteral("org.kde.Solid.PowerManagement");
const QString kPolicyAgentPath = QStringLiteral("/org/kde/Solid/PowerManagement/PolicyAgent");
const QString kPolicyAgentInterface = QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent");
// Inhibitors whose details are asked at once: three calls each.
constexpr qsizetype kSessionBatch = 32;

// A read has nothing to give back when its answer comes late, so a plain call with a timeout
// bounds it; the bus answers NoReply at the timeout. Asking never starts a service that is not
// running: another desktop's may be installed and activatable.
QDBusPendingCall ask(const QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& interface, const QString& method, int waitMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setAutoStartService(false);
    return bus.asyncCall(message, waitMs);
}

// The reply once it came within its timeout, when its arguments have `signature`.
std::optional<QDBusMessage> answered(QDBusPendingCall& pending, const char* signature) {
    pending.waitForFinished();
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String(signature))
        return std::nullopt;
    return reply;
}

std::string text(const QString& value) {
    return value.toStdString();
}

// logind: a(ssssuu) of what (colon-separated), who, why, mode, uid, pid.
void readLogind(QDBusPendingCall& pending, std::vector<Inhibitor>& out) {
    const auto reply = answered(pending, "a(ssssuu)");
    if (!reply)
        return;
    const QDBusArgument list = reply->arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        Inhibitor inhibitor{text(who), text(why), {}, text(mode)};
        for (const QString& word : what.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            inhibitor.what.push_back(text(word));
        out.push_back(std::move(inhibitor));
    }
    list.endArray();
}

// KDE's power manager: application and reason, each holding off suspending; as a(ss), or as
// a{ss} as its description once named it.
void readPowerManager(QDBusPendingCall& pending, std::vector<Inhibitor>& out) {
    pending.waitForFinished();
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage)
        return;
    const bool pairs = reply.signature() == QLatin1String("a(ss)");
    if (!pairs && reply.signature() != QLatin1String("a{ss}"))
        return;
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    pairs ? list.beginArray() : list.beginMap();
    while (!list.atEnd()) {
        QString who, why;
        pairs ? list.beginStructure() : list.beginMapEntry();
        list >> who >> why;
        pairs ? list.endStructure() : list.endMapEntry();
        out.push_back({text(who), text(why), {"sleep"}, "block"});
    }
    pairs ? list.endArray() : list.endMap();
}

} // namespace

DBusHolderReader::DBusHolderReader(QDBusConnection systemBus, QDBusConnection sessionBus,
                                   int waitMs)
    : systemBus_(std::move(systemBus)), sessionBus_(std::move(sessionBus)), waitMs_(waitMs) {}

ListedInhibitors DBusHolderReader::read() const {
    // All three at once: a slow one costs its own wait, not the others'.
    QDBusPendingCall logind = ask(systemBus_, kLogindService, kLogindPath, kLogindInterface,
                                  QStringLiteral("ListInhibitors"), waitMs_);
    QDBusPendingCall session = ask(sessionBus_, kSessionService, kSessionPath, kSessionService,
                                   QStringLiteral("GetInhibitors"), waitMs_);
    QDBusPendingCall power = ask(sessionBus_, kPowerService, kPowerPath, kPowerInterface,
                                 QStringLiteral("ListInhibitions"), waitMs_);
    QDBusPendingCall policyAgent =
        ask(sessionBus_, kPolicyAgentService, kPolicyAgentPath, kPolicyAgentInterface,
            QStringLiteral("ListInhibitions"), waitMs_);

    ListedInhibitors listed;
    readLogind(logind, listed.inhibitors);
    readPowerManager(power, listed.inhibitors);
    readPowerManager(policyAgent, listed.inhibitors);

    const auto inhibitors = answered(session, "ao");
    if (!inhibitors)
        return listed;
    const auto paths =
        qdbus_cast<QList<QDBusObjectPath>>(inhibitors->arguments().at(0).value<QDBusArgument>());
    const qsizetype asked = std::min<qsizetype>(paths.size(), kMaxSessionInhibitors);
    listed.unread = static_cast<std::size_t>(paths.size() - asked);
    // Each inhibitor is an object of its own, asked its three details. A bus limits the answers
    // a connection may wait for at once (128 on a stock configuration), so they are asked a
    // batch at a time, all of them within the second wait.
    QDeadlineTimer deadline(waitMs_);
    for (qsizetype first = 0; first < asked; first += kSessionBatch) {
        const qsizetype end = std::min(asked, first + kSessionBatch);
        const int left = static_cast<int>(deadline.remainingTime());
        if (left <= 0) {
            listed.unread += static_cast<std::size_t>(asked - first);
            break;
        }
        std::vector<std::array<QDBusPendingCall, 3>> details;
        details.reserve(static_cast<std::size_t>(end - first));
        const QString service = inhibitors->service();
        for (qsizetype i = first; i < end; ++i) {
            const QString path = paths[i].path();
            details.push_back({ask(sessionBus_, service, path, kSessionInhibitor,
                                   QStringLiteral("GetAppId"), left),
                               ask(sessionBus_, service, path, kSessionInhibitor,
                                   QStringLiteral("GetReason"), left),
                               ask(sessionBus_, service, path, kSessionInhibitor,
                                   QStringLiteral("GetFlags"), left)});
        }
        for (auto& [appId, reason, flags] : details) {
            const auto who = answered(appId, "s");
            const auto why = answered(reason, "s");
            const auto how = answered(flags, "u");
            if (!who || !why || !how) {
                ++listed.unread;
                continue;
            }
            listed.inhibitors.push_back(
                {text(who->arguments().at(0).toString()), text(why->arguments().at(0).toString()),
                 sessionFlagWords(how->arguments().at(0).toUInt()), "block"});
        }
    }
    return listed;
}

} // namespace kelo
