/*
 * Follows UPower over the system bus and turns its properties into one battery reading. Full
 * fetches and change signals both feed the same set of facts, from which the reading is worked out
 * anew each time; the listener hears of it only when it differs from the last. Calls are
 * asynchronous, so a generation number ties each answer to the service owner it was asked of. When
 * the owner changes, the facts are dropped and fetched again.
 */
#include "battery/upower_battery.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <utility>

namespace kelo {

namespace {
const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDisplayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kManagerInterface = QStringLiteral("org.freedesktop.UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Checks the type first because QVariant would turn numbers and strings into a bool as well.
std::optional<bool> boolOf(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

// Takes any numeric type that fits 32 bits. Booleans and strings are refused although QVariant
// could convert them, and so is 4294967296, one above the largest value.
std::optional<std::uint32_t> uintOf(const QVariant& value) {
    bool ok = false;
    const qulonglong number = value.toULongLong(&ok);
    if (!ok || value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::QString ||
        number > 0xffffffffULL)
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<double> doubleOf(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}
} // namespace

UPowerBattery::UPowerBattery(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {
    // Without a bus nothing is watched or fetched, and the reading keeps its initial value.
    if (!bus_.isConnected())
        return;
    auto* watcher =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // Runs when UPower starts, stops or is replaced. The old facts go first, so a
                // stopped service is published as such and a new one starts with none of its
                // predecessor's values.
                forget();
                if (!newOwner.isEmpty())
                    refresh();
            });
    // Subscribed before the first fetch, so a change that happens while the fetch is under way is
    // not missed.
    for (const QString& path : {kManagerPath, kDisplayDevicePath})
        bus_.connect(kService, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    refresh();
}

// Does not call the listener with the current reading; it hears only of later changes.
void UPowerBattery::setListener(Listener listener) {
    listener_ = std::move(listener);
}

void UPowerBattery::refresh() {
    fetch(kManagerPath, kManagerInterface);
    fetch(kDisplayDevicePath, kDeviceInterface);
}

void UPowerBattery::fetch(const QString& path, const QString& interface) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, "GetAll");
    call << interface;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    // The generation is copied when the call is made. If a call goes out at generation 0 and the
    // owner changes before the answer, forget has raised the number to 1 and the late answer is
    // dropped. Errors and timeouts are dropped too, leaving the facts as they were.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path, generation = generation_](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *finished;
                if (generation != generation_ || reply.isError())
                    return;
                facts_.serviceUp = true;
                absorb(path, reply.value());
                publish();
            });
}

void UPowerBattery::forget() {
    ++generation_;
    facts_ = {};
    publish();
}

// Properties absent from the map keep their earlier values, so this serves both a full fetch and a
// partial change. A value of an unexpected type clears its fact instead of leaving the old one.
void UPowerBattery::absorb(const QString& path, const QVariantMap& properties) {
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QString& name = it.key();
        if (path == kManagerPath && name == QLatin1String("OnBattery"))
            facts_.onBattery = boolOf(it.value());
        else if (path == kDisplayDevicePath && name == QLatin1String("IsPresent"))
            facts_.isPresent = boolOf(it.value());
        else if (path == kDisplayDevicePath && name == QLatin1String("Type"))
            facts_.type = uintOf(it.value());
        else if (path == kDisplayDevicePath && name == QLatin1String("Percentage"))
            facts_.percentage = doubleOf(it.value());
    }
}

void UPowerBattery::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList& invalidated, const QDBusMessage& message) {
    const QString path = message.path();
    // The path and the interface must match as a pair, since an object can announce changes for
    // several interfaces through the same signal.
    const bool ours = (path == kManagerPath && interface == kManagerInterface) ||
                      (path == kDisplayDevicePath && interface == kDeviceInterface);
    if (!ours)
        return;
    facts_.serviceUp = true;
    absorb(path, changed);
    // Invalidated properties are named without their new values, so the whole set is fetched
    // again. What did arrive is published now, without waiting for that answer.
    if (!invalidated.isEmpty())
        fetch(path, interface);
    publish();
}

void UPowerBattery::publish() {
    const BatteryReading reading = batteryReadingFrom(facts_);
    // The two fetches and the signals often leave the reading unchanged, and this keeps such
    // updates from reaching the listener.
    if (reading == reading_)
        return;
    reading_ = reading;
    if (listener_)
        listener_(reading_);
}

} // namespace kelo
