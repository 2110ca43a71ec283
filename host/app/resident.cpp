#include "app/resident.h"

#include "app/linux_backends.h"
#include "app/shell_facilities.h"
#include "app/signal_exit.h"
#include "app/system_commands_wiring.h"
#include "appearance/appearance_observer.h"
#include "appearance/gtk_theme_watch.h"
#include "appearance/lxqt_menu_look_watch.h"
#include "appearance/palette_system_colors.h"
#include "appearance/preferred_language.h"
#include "automatic/automatic_holds.h"
#include "awake/awake_calls.h"
#include "calls/system_calls.h"
#include "control/caller_holds.h"
#include "control/control_facilities.h"
#include "control/control_relay.h"
#include "control/dbus_activation.h"
#include "control/dbus_control.h"
#include "core/product.h"
#include "holders/holder_calls.h"
#include "popover/manager/popover_operations.h"
#include "popover/manager/popover_process.h"
#include "popover/manager/popover_relay.h"
#include "script/controller_engine.h"
#include "shortcut/shortcut_calls.h"
#include "system_commands/service_commands.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace kelo {

namespace {
QStringList resourceFolders() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kelo"),
            QStringLiteral(KELO_INSTALLED_RESOURCES), QStringLiteral(KELO_BUILD_RESOURCES),
            QStringLiteral(KELO_SOURCE_RESOURCES)};
}
// The commands that hold the power services themselves, as last announced: read on the
// reading thread, written on the GUI thread.
class SelfHeldCommands {
public:
    void set(std::vector<OwnHold> holds) {
        std::lock_guard lock(mutex_);
        holds_ = std::move(holds);
    }
    std::vector<OwnHold> get() const {
        std::lock_guard lock(mutex_);
        return holds_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<OwnHold> holds_;
};
} // namespace

Resident::Resident(TestHooks testHooks)
    : facade_(new CallFacade(this)), events_(std::make_unique<QtEventSink>(*facade_)),
      assertions_(makePowerAssertions()),
      awake_(std::make_unique<AwakeController>(*assertions_, std::make_unique<ThreadRunTimers>())),
      commandHolds_(std::make_unique<CommandHolds>(*assertions_)),
      testHooks_(std::move(testHooks)) {
    // The calls are in place before the controller can make them.
    addAwakeCalls(facade_->calls(), *awake_);
    addSystemCalls(facade_->calls(), makeSystemCommands());
    // These may wait on the power services, which must not hold up the controller or the menus.
    facade_->answerOffGuiThread(
        {"start_caffeinate", "stop_caffeinate", "check_caffeinate_status", "automatic.hold"});
}

Resident::~Resident() {
    // A signal from here on finds the resident gone and leaves at once.
    signalExit_.reset();
    // The controller first: nothing it set off may reach the services going away below.
    controller_.reset();
    facade_->finishPendingCalls();
    // Run timers may still stop the state; they must not reach a monitor that is gone.
    awake_->setActivityListener({});
    monitor_.reset();
    facilities_.reset();
}

void Resident::setUp() {
    // The resident has no window; the popover is another process. Nothing quits on a close.
    QApplication::setQuitOnLastWindowClosed(false);
    registerFacilities();
    createTrayIcon();
    connectPopover();
    createController();
    watchState();
    appearance_ = new AppearanceObserver(*events_, this);
    followDesktopScheme();
    publishOnBus();
    signalExit_ =
        std::make_unique<SignalExit>([this] { awake_->stop(); }, [this] { facilities_->exit(0); });
}

void Resident::registerFacilities() {
    facilities_ = std::make_unique<ShellFacilities>(
        facade_->calls(),
        ShellFacilities::Dependencies{*events_, applicationDataFolder(product::kApplicationId),
                                      makeLoginItems(), [] { return preferredLanguageTag(); },
                                      resourceFolders(), makeNotifier()});
    control_ = new ControlRelay(*events_, {}, ControlRelay::kAnswerTime, this);
    battery_ = makeBattery();
    addControlOperations(facade_->calls(), *control_, *battery_, *events_);
    shortcut_ = makeGlobalShortcut();
    addShortcutCalls(facade_->calls(), *shortcut_, *events_);
    // Holds are taken and given back on the thread that starts and stops the person's run: the
    // power services are asked one thing at a time, and the menus never wait for them.
    callerHolds_ = new CallerHolds(
        *commandHolds_,
        [facade = facade_](std::function<void()> work) {
            facade->runOffGuiThread(std::move(work));
        },
        [](const QString& caller) { return callerOnBus(QDBusConnection::sessionBus(), caller); },
        ControlRelay::kAnswerTime, this);
    addCommandHoldOperations(facade_->calls(), *callerHolds_, *events_);
    automatic_ = makeAutomaticWatch();
    addAutomaticCalls(facade_->calls(), *commandHolds_, *automatic_, *events_);
    addHolders();
}

void Resident::addHolders() {
    auto selfHeld = std::make_shared<SelfHeldCommands>();
    connect(callerHolds_, &CallerHolds::changed, this, [selfHeld, holds = callerHolds_] {
        std::vector<OwnHold> own;
        for (const auto& [name, display] : holds->selfHeld())
            own.push_back({OwnHold::Kind::Hold, name.toStdString(), display});
        selfHeld->set(std::move(own));
    });
    // Every part reads what was last published and never waits: the person's run, the holds
    // in CommandHolds (commands' and rules'), the commands holding for themselves.
    const auto own = [awake = awake_.get(), commands = commandHolds_.get(), selfHeld] {
        std::vector<OwnHold> holds;
        if (awake->isActive())
            holds.push_back({OwnHold::Kind::Run, {}, false});
        for (const CommandHolds::Hold& hold : commands->list())
            holds.push_back({hold.kind == CommandHolds::Kind::Automatic ? OwnHold::Kind::Automatic
                                                                        : OwnHold::Kind::Hold,
                             hold.name, hold.display});
        for (OwnHold& hold : selfHeld->get())
            holds.push_back(std::move(hold));
        return holds;
    };
    addHolderCalls(facade_->calls(), own, makeInhibitorListing());
    // The services may take a moment to answer; the menus and the runs never wait for them.
    facade_->answerOnReadingThread({"holders.list"});
}

void Resident::createTrayIcon() {
    // Creating the icon cannot fail; without a tray host it waits for one (and says so).
    // Until the controller names the state, the tooltip at least says whose icon it is.
    facilities_->tray().setTitle(QString::fromUtf8(product::kDisplayName));
    facilities_->tray().create(product::kTrayId);
}

void Resident::connectPopover() {
    popover_ = new PopoverProcess(
        PopoverProcess::Settings::forResidentIn(QCoreApplication::applicationDirPath()), this);
    popoverRelay_ = new PopoverRelay(
        *popover_, *events_,
        [facade = facade_](const std::string& name, const std::string& args) {
            return facade->answer(name, args);
        },
        iconFileAnswer, this);
    TrayFacility& tray = facilities_->tray();
    addPopoverOperations(facade_->calls(), *popover_, *popoverRelay_,
                         [&tray] { return tray.iconRect(); });
    // The popover takes a moment to start: begin while the user looks at the menu.
    connect(&tray, &TrayFacility::menuAboutToShow, popover_, &PopoverProcess::prestart);
    // The controller brings rows that say what is true now up to date, such as the holders.
    connect(&tray, &TrayFacility::menuAboutToShow, this,
            [events = events_.get()] { events->emitEvent("menu-opening", "null"); });
}

void Resident::followDesktopScheme() {
    auto* gtkTheme = new GtkThemeWatch(GtkThemeWatch::fromEnvironment(), this);
    connect(gtkTheme, &GtkThemeWatch::schemeChanged, appearance_,
            &AppearanceObserver::setGtkThemeScheme);
    appearance_->setGtkThemeScheme(gtkTheme->scheme());
    // The menu Kelo draws itself is as light or dark as the pages.
    TrayFacility& tray = facilities_->tray();
    const auto paintMenu = [&tray] {
        tray.setMenuPalette(effectivePalette(QGuiApplication::palette(), desktopColorScheme()));
    };
    connect(appearance_, &AppearanceObserver::desktopSchemeChanged, this, paintMenu);
    paintMenu();
    // LXQt's panel leaves the left click's menu to Kelo: drawn as LXQt draws its own.
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
        desktop && isLxqtDesktop(desktop)) {
        auto* lxqtLook = new LxqtMenuLookWatch(lxqtPlacesFromEnvironment(), this);
        const auto drawLikeLxqt = [&tray, lxqtLook] {
            tray.setMenuLook(QString::fromStdString(lxqtLook->look().styleSheet),
                             QString::fromStdString(lxqtLook->look().font));
        };
        connect(lxqtLook, &LxqtMenuLookWatch::lookChanged, this, drawLikeLxqt);
        drawLikeLxqt();
    }
}

void Resident::createController() {
    // The controller's calls go through the facade; its events reach every script receiver.
    controller_ = std::make_unique<ControllerEngine>(
        ScriptHostCalls{[facade = facade_](const QString& name, const QString& argsJson) {
            return facade->call(name, argsJson);
        }});
    connect(facade_, &CallFacade::hostEvent, &controller_->host(), &ScriptHostObject::deliverEvent);
}

void Resident::watchState() {
    awake_->reset();
    monitor_ = std::make_unique<StateMonitor>([this] { return awake_->isActive(); }, *events_,
                                              static_cast<std::uint32_t>(::getpid()));
    awake_->setActivityListener([monitor = monitor_.get()] { monitor->stateChanged(); });
    monitor_->start();
}

void Resident::publishOnBus() {
    // A later start of Kelo asks this one to show itself instead of running twice; scripts
    // start and stop runs through the same object (session bus only).
    activation_ = new DBusActivation(
        QDBusConnection::sessionBus(), product::kApplicationId,
        [events = events_.get()] { events->emitEvent("activate", "null"); }, this,
        [this](QObject& object) { addBusInterfaces(object); });
}

void Resident::addBusInterfaces(QObject& object) {
    auto* control = new ControlAdaptor(
        &object, QDBusConnection::sessionBus(), *control_, *callerHolds_,
        [assertions = assertions_.get()] { return heldBy(assertions->held()); },
        [holds = commandHolds_.get()] {
            QStringList names;
            for (const std::string& name : automaticHoldNames(*holds))
                names.append(QString::fromStdString(name));
            return names;
        });
    connect(automatic_.get(), &AutomaticWatch::holdsChanged, control,
            &ControlAdaptor::announceState);
    if (testHooks_)
        testHooks_(object, QDBusConnection::sessionBus(), *controller_);
}

bool Resident::startController() {
    QFile bundle(QStringLiteral(":/controller/controller.js"));
    if (!bundle.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kelo: the UI controller is missing from this build\n");
        return false;
    }
    return controller_->run(QString::fromUtf8(bundle.readAll()), QStringLiteral("controller.js"));
}

} // namespace kelo
