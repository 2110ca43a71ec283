#pragma once

#include "battery/battery_reading.h"
#include "battery/upower_facts.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

class QDBusMessage;

namespace kelo {

// The battery as UPower on the system bus reports it: its display device and OnBattery,
// followed through PropertiesChanged. UPower starting later is picked up; UPower leaving
// makes the battery unavailable. Every call is asynchronous.
class UPowerBattery final : public QObject, public BatterySource {
    Q_OBJECT
public:
    explicit UPowerBattery(QDBusConnection systemBus, QObject* parent = nullptr);

    BatteryReading reading() const override { return reading_; }
    void setListener(Listener listener) override;

    static constexpr int kCallTimeoutMs = 10000;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated, const QDBusMessage& message);

private:
    void refresh();
    void fetch(const QString& path, const QString& interface);
    void forget();
    void absorb(const QString& path, const QVariantMap& properties);
    void publish();

    QDBusConnection bus_;
    UPowerFacts facts_;
    BatteryReading reading_;
    Listener listener_;
    // Answers to calls made before UPower left or came back are stale.
    quint64 generation_ = 0;
};

} // namespace kelo
