#pragma once

#include "awake_controller.h"
#include "bridge/bridge_facade.h"
#include "bridge/qt_event_sink.h"
#include "state_monitor.h"

#include <QObject>
#include <QString>

#include <memory>

namespace kelo {

class AppearanceObserver;
class BatterySource;
class ControlRelay;
class DBusPowerAssertions;
class ControllerEngine;
class DBusActivation;
class PopoverProcess;
class PopoverRelay;
class ShellFacilities;

// Everything the process holds between start-up and exit, built in start-up order.
class Host final : public QObject {
    Q_OBJECT
public:
    Host();
    ~Host() override;

    // The start-up sequence after the window exists.
    void setUp();

    AwakeController& awake() { return *awake_; }
    BridgeFacade& bridge() { return *facade_; }
    PopoverProcess& popover() { return *popover_; }
    // Runs the UI controller's script; false (after saying why) when it cannot start.
    bool startController();

private:
    void registerFacilities();
    void createTrayIcon();
    void connectPopover();
    void createController();

    BridgeFacade* facade_;
    std::unique_ptr<QtEventSink> events_;
    std::unique_ptr<DBusPowerAssertions> assertions_;
    std::unique_ptr<AwakeController> awake_;
    std::unique_ptr<StateMonitor> monitor_;
    std::unique_ptr<ShellFacilities> facilities_;
    AppearanceObserver* appearance_ = nullptr;
    ControlRelay* control_ = nullptr;
    std::unique_ptr<BatterySource> battery_;
    DBusActivation* activation_ = nullptr;
    PopoverProcess* popover_ = nullptr;
    PopoverRelay* popoverRelay_ = nullptr;
    std::unique_ptr<ControllerEngine> controller_;
};

// Builds the application and the host and runs the event loop; returns the exit code.
int runApplication(int argc, char** argv);

} // namespace kelo
