#pragma once

#include "awake/awake_controller.h"
#include "awake/command_holds.h"
#include "awake/state_monitor.h"
#include "calls/call_facade.h"
#include "calls/qt_event_sink.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

namespace kelo {

class AppearanceObserver;
class AutomaticWatch;
class BatterySource;
class CallerHolds;
class ControlRelay;
class ControllerEngine;
class DBusActivation;
class DBusPowerAssertions;
class GlobalShortcut;
class PopoverProcess;
class PopoverRelay;
class ShellFacilities;
class SignalExit;

// Adds interfaces of a test build to Kelo's object on the session bus (before it is
// registered), given the controller they may reach. The product has none.
using TestHooks =
    std::function<void(QObject& object, QDBusConnection bus, ControllerEngine& controller)>;

// Everything the tray program holds between start-up and exit, built in start-up order and
// torn down in reverse.
class Resident final : public QObject {
    Q_OBJECT
public:
    explicit Resident(TestHooks testHooks = {});
    ~Resident() override;

    // The start-up sequence once the application exists.
    void setUp();

    // Runs the controller's script; false (after saying why) when it cannot start.
    bool startController();

private:
    void registerFacilities();
    // The holders list: what keeps the computer awake, Kelo's own holds among it.
    void addHolders();
    void createTrayIcon();
    void connectPopover();
    // The GTK theme joins the portal in deciding light or dark, for the pages and the menu.
    void followDesktopScheme();
    void createController();
    void watchState();
    void publishOnBus();
    // Kelo's object on the session bus: the control interface and a test build's hooks.
    void addBusInterfaces(QObject& object);

    CallFacade* facade_;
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
    // What the automatic rules watch; their holds are kept in commandHolds_.
    std::unique_ptr<AutomaticWatch> automatic_;
    std::unique_ptr<GlobalShortcut> shortcut_;
    DBusActivation* activation_ = nullptr;
    PopoverProcess* popover_ = nullptr;
    PopoverRelay* popoverRelay_ = nullptr;
    std::unique_ptr<ControllerEngine> controller_;
    std::unique_ptr<SignalExit> signalExit_;
    TestHooks testHooks_;
};

} // namespace kelo
