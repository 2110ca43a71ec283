#pragma once

#include "awake_controller.h"
#include "bridge/bridge_facade.h"
#include "bridge/qt_event_sink.h"
#include "command_holds.h"
#include "state_monitor.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kelo {

class AppearanceObserver;
class BatterySource;
class CallerHolds;
class ControlRelay;
class DBusPowerAssertions;
class ControllerEngine;
class DBusActivation;
class PopoverProcess;
class PopoverRelay;
class ShellFacilities;

// Adds interfaces of a test build to Kelo's object on the session bus (before it is
// registered), given the controller they may reach. The product has none.
using TestHooks =
    std::function<void(QObject& object, QDBusConnection bus, ControllerEngine& controller)>;

// Everything the process holds between start-up and exit, built in start-up order.
class Host final : public QObject {
    Q_OBJECT
public:
    explicit Host(TestHooks testHooks = {});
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
    // The GTK theme joins the portal in deciding light or dark, for the pages and the menu.
    void followDesktopScheme();
    void createController();

    BridgeFacade* facade_;
    std::unique_ptr<QtEventSink> events_;
    std::unique_ptr<DBusPowerAssertions> assertions_;
    std::unique_ptr<AwakeController> awake_;
    // Commands' holds, beside the person's run on the same power services.
    std::unique_ptr<CommandHolds> commandHolds_;
    std::unique_ptr<StateMonitor> monitor_;
    std::unique_ptr<ShellFacilities> facilities_;
    AppearanceObserver* appearance_ = nullptr;
    ControlRelay* control_ = nullptr;
    CallerHolds* callerHolds_ = nullptr;
    std::unique_ptr<BatterySource> battery_;
    DBusActivation* activation_ = nullptr;
    PopoverProcess* popover_ = nullptr;
    PopoverRelay* popoverRelay_ = nullptr;
    std::unique_ptr<ControllerEngine> controller_;
    TestHooks testHooks_;
};

// Builds the application and the host and runs the event loop; returns the exit code.
int runApplication(int argc, char** argv, TestHooks testHooks = {});

} // namespace kelo
