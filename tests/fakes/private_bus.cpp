/*
 * Starts throwaway D-Bus daemons and the fake desktop process that serves them, then drives that
 * process through its control interface. A bus must have printed its address before anything can
 * connect, and the fake is launched with both addresses in its environment. Control calls go over
 * the session bus, even those that change services on the system bus. They block on short-lived
 * connections, so the fake has handled a request once the method returns.
 */
#include "private_bus.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QUuid>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kelo::testing {

namespace {
// The stock session configuration without its service folders.
constexpr const char* kConfiguration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
} // namespace

PrivateBus::PrivateBus() {
    const QString configuration = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(configuration);
    if (!folder_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(kConfiguration) < 0)
        throw std::runtime_error("the private bus's configuration could not be written");
    // Closing flushes the buffered text, which the daemon would otherwise find missing or cut
    // short.
    file.close();
    // Without forking, the daemon stays the direct child that the destructor terminates; its
    // address arrives on standard output.
    daemon_.start("dbus-daemon",
                  {"--config-file=" + configuration, "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000))
        throw std::runtime_error("dbus-daemon did not start");
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    daemon_.terminate();
    daemon_.waitForFinished(5000);
}

// Qt hands back the existing connection when a name is reused, so the UUID makes each one
// separate. The caller must pass its name to disconnectFromBus when done.
QDBusConnection PrivateBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(address_, name + QUuid::createUuid().toString());
}

FakeDesktop::FakeDesktop(const QStringList& options) {
    services_.setProcessEnvironment(environment());
    services_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    services_.start(KELO_FAKE_DESKTOP, options);
    // The fake prints "ready" after registering its services, except the tray watcher's name,
    // which a timer claims once its event loop runs, even with no delay.
    if (!services_.waitForStarted(10000) || !services_.waitForReadyRead(10000) ||
        !services_.readLine().startsWith("ready"))
        throw std::runtime_error("the fake desktop services did not start");
}

// Runs before the members are destroyed, so the process is gone before its buses stop.
FakeDesktop::~FakeDesktop() {
    services_.kill();
    services_.waitForFinished(5000);
}

QProcessEnvironment FakeDesktop::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", system_.address());
    env.insert("DBUS_SESSION_BUS_ADDRESS", session_.address());
    return env;
}

namespace {
// Gives the unique name behind a service, or an empty string when nobody owns it.
QString ownerOf(const PrivateBus& bus, const QString& service) {
    QDBusConnection connection = bus.connect("owner");
    const QDBusReply<QString> reply = connection.call(
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "GetNameOwner")
        << service);
    QDBusConnection::disconnectFromBus(connection.name());
    return reply.isValid() ? reply.value() : QString();
}

// A failed call yields an empty value, so false or an empty list can also mean that no answer
// came.
template <typename Value>
Value callFakeOwning(const PrivateBus& bus, const QString& service, const char* method) {
    QDBusConnection connection = bus.connect("query");
    const QDBusReply<Value> reply = connection.call(QDBusMessage::createMethodCall(
        ownerOf(bus, service), "/app/kelo/FakeDesktop", "app.kelo.FakeDesktop", method));
    QDBusConnection::disconnectFromBus(connection.name());
    return reply.isValid() ? reply.value() : Value{};
}
} // namespace

QStringList FakeDesktop::held() {
    // One process serves both buses, so either bus lists every inhibition.
    QStringList all = callFakeOwning<QStringList>(session_, "app.kelo.FakeDesktop", "Held");
    // The fake lists by cookie, so a logind grant taken before a gnome one comes first there but
    // second here. Expected lists must be sorted too.
    all.sort();
    return all;
}

// Polls up to 100 times, 50 ms apart, so about 5 seconds plus the calls. On timeout it returns the
// last list, letting the caller show the difference.
QStringList FakeDesktop::heldOnceSettled(const QStringList& expected) {
    QStringList now = held();
    for (int i = 0; i < 100 && now != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = held();
    }
    return now;
}

// An item registered by path alone carries its sender: "/Item" from ":1.7" reads ":1.7/Item".
// Entries stay after their application leaves.
QStringList FakeDesktop::trayItems() {
    return callFakeOwning<QStringList>(session_, "app.kelo.FakeDesktop", "Items");
}

bool FakeDesktop::startScreenSaver() {
    return callFakeOwning<bool>(session_, "app.kelo.FakeDesktop", "StartScreenSaver");
}

bool FakeDesktop::startPowerManager() {
    return callFakeOwning<bool>(session_, "app.kelo.FakeDesktop", "StartPowerManager");
}

bool FakeDesktop::stopScreenSaver() {
    return callFakeOwning<bool>(session_, "app.kelo.FakeDesktop", "StopScreenSaver");
}

// The slot returns nothing, so the QString is a placeholder and the result is dropped.
void FakeDesktop::forgetScreenSaverInhibitions() {
    callFakeOwning<QString>(session_, "app.kelo.FakeDesktop", "ForgetScreenSaverInhibitions");
}

// Lasts until changed; 0 restores immediate answers.
void FakeDesktop::setDelay(const QString& service, int ms) {
    QDBusConnection connection = session_.connect("delay");
    connection.call(QDBusMessage::createMethodCall(ownerOf(session_, "app.kelo.FakeDesktop"),
                                                   "/app/kelo/FakeDesktop", "app.kelo.FakeDesktop",
                                                   "SetDelay")
                    << service << ms);
    QDBusConnection::disconnectFromBus(connection.name());
}

// A notice that replaces another is added as a further entry.
QStringList FakeDesktop::notices() {
    return callFakeOwning<QStringList>(session_, "app.kelo.FakeDesktop", "Notices");
}

namespace {
// Qt matches the slot by argument types, so each variant must hold exactly the type the slot
// declares.
template <typename Value>
Value callFake(const PrivateBus& bus, const QString& method, const QVariantList& arguments) {
    QDBusConnection connection = bus.connect("control");
    QDBusMessage call =
        QDBusMessage::createMethodCall(ownerOf(bus, "app.kelo.FakeDesktop"),
                                       "/app/kelo/FakeDesktop", "app.kelo.FakeDesktop", method);
    call.setArguments(arguments);
    const QDBusReply<Value> reply = connection.call(call);
    QDBusConnection::disconnectFromBus(connection.name());
    return reply.isValid() ? reply.value() : Value{};
}
} // namespace

QStringList FakeDesktop::noticeActions() {
    return callFake<QStringList>(session_, "NoticeActions", {});
}

// False when no notice was shown yet; the action is not checked against those offered.
bool FakeDesktop::invokeAction(const QString& action) {
    return callFake<bool>(session_, "InvokeAction", {action});
}

QStringList FakeDesktop::closedNotices() {
    return callFake<QStringList>(session_, "Closed", {});
}

bool FakeDesktop::setNotificationActions(bool offered) {
    return callFake<bool>(session_, "SetNotificationActions", {offered});
}

// The change signals travel on the system bus and the reply on the session bus, so a listener may
// not have seen them on return. With present false, a percentage of 40 is reported as 0.
void FakeDesktop::setBattery(bool present, bool onBattery, double percentage) {
    callFake<QString>(session_, "SetBattery", {present, onBattery, percentage});
}

bool FakeDesktop::startUPower() {
    return callFake<bool>(session_, "StartUPower", {});
}

bool FakeDesktop::stopUPower() {
    return callFake<bool>(session_, "StopUPower", {});
}

} // namespace kelo::testing
