#include "application.h"

#include "appearance_observer.h"
#include "bridge/host_commands.h"
#include "cli/command_line.h"
#include "cli/messages.h"
#include "command_line_main.h"
#include "control/caller_holds.h"
#include "control/control_facilities.h"
#include "control/control_relay.h"
#include "controller_engine.h"
#include "dbus_activation.h"
#include "dbus_control.h"
#include "dbus_power_assertions.h"
#include "desktop_notifications.h"
#include "facilities/shell_facilities.h"
#include "facilities/tray_facility.h"
#include "gtk_theme_watch.h"
#include "instance_lock.h"
#include "interrupt_handler.h"
#include "palette_system_colors.h"
#include "popover_operations.h"
#include "popover_process.h"
#include "popover_relay.h"
#include "preferred_language.h"
#include "product.h"
#include "service_commands.h"
#include "system_commands_wiring.h"
#include "theme_command.h"
#include "tray/sway_ipc.h"
#include "upower_battery.h"
#include "x11_application_display.h"
#include "xdg_autostart_login_items.h"
#ifdef __APPLE__
#include "applescript_login_items.h"
#endif

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kelo {

namespace {
// How long an ending signal waits for the orderly exit before leaving without it.
constexpr std::chrono::seconds kSignalExitGrace{5};
// Whether the signal thread may still use the host; one host per process.
std::mutex signalHostMutex;
bool signalHostAlive = true;

SystemCommands allSystemCommands() {
    SystemCommands commands = makeSystemCommands();
    commands.theme = [] { return themeAnswer(); };
    return commands;
}

std::unique_ptr<LoginItems> makeLoginItems() {
    const QString executable =
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
#ifdef __APPLE__
    return std::make_unique<AppleScriptLoginItems>(executable.toStdString());
#else
    return std::make_unique<XdgAutostartLoginItems>(
        defaultAutostartFolder(), product::kApplicationId, product::kDisplayName, executable);
#endif
}

// Keeps the display awake on X11 desktops that have no screen saver service.
std::unique_ptr<X11ScreenSaverSuspension> makeX11Suspension() {
    const std::optional<std::string> display = applicationX11Display();
    if (!display)
        return nullptr;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return std::make_unique<X11ScreenSaverSuspension>(*display, runtime.toStdString());
}

// Keeps LXQt's idle watcher and xscreensaver from acting, where they take no requests.
std::unique_ptr<X11ActivityPulse> makeX11Pulse() {
    const std::optional<std::string> display = applicationX11Display();
    return display ? std::make_unique<X11ActivityPulse>(*display) : nullptr;
}

// sway focuses each new window, the idle inhibitor's too: the focus goes back where it was.
std::function<void()> keepSwayFocus() {
    const std::optional<std::string> tree = sway::request(sway::Message::GetTree, {});
    const std::optional<long> focused = tree ? sway::focusedNode(*tree) : std::nullopt;
    if (!focused)
        return {};
    return [id = *focused] { sway::request(sway::Message::RunCommand, sway::focusCommand(id)); };
}

ControlAdaptor::HeldBy heldBy(const HeldMeans& held) {
    const auto list = [](const std::vector<std::string>& names) {
        QStringList out;
        for (const std::string& name : names)
            out << QString::fromStdString(name);
        return out;
    };
    return {list(held.systemBy), list(held.displayBy)};
}

QStringList resourceFolders() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kelo"),
            QStringLiteral(KELO_INSTALLED_RESOURCES), QStringLiteral(KELO_BUILD_RESOURCES),
            QStringLiteral(KELO_SOURCE_RESOURCES)};
}
} // namespace

Host::Host(TestHooks testHooks)
    : facade_(new BridgeFacade(this)), events_(std::make_unique<QtEventSink>(*facade_)),
      assertions_(std::make_unique<DBusPowerAssertions>(
          QDBusConnection::systemBus(), QDBusConnection::sessionBus(), product::kApplicationId,
          makeX11Suspension(), makeX11Pulse(),
          WaylandIdleInhibitor::connect(product::kApplicationId, keepSwayFocus))),
      awake_(std::make_unique<AwakeController>(*assertions_, std::make_unique<ThreadRunTimers>())),
      commandHolds_(std::make_unique<CommandHolds>(*assertions_)),
      testHooks_(std::move(testHooks)) {
    // The commands are in place before the page can call them.
    addHostCommands(facade_->calls(), *awake_, allSystemCommands());
    // These may wait on the power services, which must not hold up the page or the menus.
    facade_->answerOffGuiThread({"start_caffeinate", "stop_caffeinate", "check_caffeinate_status"});
}

Host::~Host() {
    {
        std::lock_guard lock(signalHostMutex);
        signalHostAlive = false;
    }
    // The controller first: nothing it set off may reach the services going away below.
    controller_.reset();
    facade_->finishPendingCalls();
    // Run timers may still stop the state; they must not reach a monitor that is gone.
    awake_->setActivityListener({});
    monitor_.reset();
    facilities_.reset();
}

void Host::setUp() {
    // The resident has no window; the popover is another process. Nothing quits on a close.
    QApplication::setQuitOnLastWindowClosed(false);
    registerFacilities();
    createTrayIcon();
    connectPopover();
    createController();
    awake_->reset();
    monitor_ = std::make_unique<StateMonitor>([this] { return awake_->isActive(); }, *events_,
                                              static_cast<std::uint32_t>(::getpid()));
    awake_->setActivityListener([monitor = monitor_.get()] { monitor->stateChanged(); });
    monitor_->start();
    appearance_ = new AppearanceObserver(*events_, this);
    followDesktopScheme();
    // A later start of Kelo asks this one to show itself instead of running twice; scripts
    // start and stop runs through the same object (session bus only).
    activation_ = new DBusActivation(
        QDBusConnection::sessionBus(), product::kApplicationId,
        [events = events_.get()] { events->emitEvent("activate", "null"); }, this,
        [this](QObject& object) {
            new ControlAdaptor(
                &object, QDBusConnection::sessionBus(), *control_, *callerHolds_,
                [assertions = assertions_.get()] { return heldBy(assertions->held()); });
            if (testHooks_)
                testHooks_(object, QDBusConnection::sessionBus(), *controller_);
        });
    installInterruptHandler([this] {
        {
            // A signal during the host's teardown finds it gone and leaves at once.
            std::lock_guard lock(signalHostMutex);
            if (!signalHostAlive)
                ::_exit(0);
            awake_->stop();
            // The settings are written and the popover process told to leave on
            // the GUI thread, as for Quit; should that thread not get there in time, out anyway.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this] { facilities_->exit(0); },
                Qt::QueuedConnection);
        }
        std::this_thread::sleep_for(kSignalExitGrace);
        std::fflush(nullptr);
        ::_exit(0);
    });
}

void Host::registerFacilities() {
    facilities_ = std::make_unique<ShellFacilities>(
        facade_->calls(),
        ShellFacilities::Dependencies{
            *events_, applicationDataFolder(product::kApplicationId), makeLoginItems(),
            [] { return preferredLanguageTag(); }, resourceFolders(),
            std::make_unique<DesktopNotifications>(QDBusConnection::sessionBus(),
                                                   QString::fromUtf8(product::kDisplayName),
                                                   QString::fromUtf8(product::kApplicationId))});
    control_ = new ControlRelay(*events_, {}, ControlRelay::kAnswerTime, this);
    battery_ = std::make_unique<UPowerBattery>(QDBusConnection::systemBus());
    addControlOperations(facade_->calls(), *control_, *battery_, *events_);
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
}

void Host::createTrayIcon() {
    // Creating the icon cannot fail; without a tray host it waits for one (and says so).
    // Until the page names the state, the tooltip at least says whose icon it is.
    facilities_->tray().setTitle(QString::fromUtf8(product::kDisplayName));
    facilities_->tray().create(product::kTrayId);
}

void Host::createController() {
    // Calls go through the facade as the page's did; its events reach every script receiver.
    controller_ = std::make_unique<ControllerEngine>(
        ScriptHostCalls{[facade = facade_](const QString& name, const QString& argsJson) {
            return facade->call(name, argsJson);
        }});
    connect(facade_, &BridgeFacade::hostEvent, &controller_->host(),
            &ScriptHostObject::deliverEvent);
}

bool Host::startController() {
    QFile bundle(QStringLiteral(":/controller/controller.js"));
    if (!bundle.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kelo: the UI controller is missing from this build\n");
        return false;
    }
    return controller_->run(QString::fromUtf8(bundle.readAll()), QStringLiteral("controller.js"));
}

void Host::connectPopover() {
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
}

void Host::followDesktopScheme() {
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
}

namespace {
// How long a second start waits for the running Kelo to answer.
constexpr int kActivationTimeoutMs = 3000;
} // namespace

int runApplication(int argc, char** argv, TestHooks testHooks) {
    // Commands are told apart before anything of the tray program (display, tray) starts.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    // The command line speaks the menu's language; the parser's messages already do.
    cli::setMessageLanguage(cli::languageOfTag(preferredLanguageTag()));
    const cli::ParseResult parsed = cli::parseCommandLine(arguments, std::time(nullptr));
    if (const auto* usage = std::get_if<cli::UsageError>(&parsed)) {
        printError(usage->message);
        const std::string help = std::string(product::kName) +
                                 (usage->command.empty() ? " --help" : " help " + usage->command);
        std::fprintf(stderr, "%s\n", cli::say("Try '{}' for more information.", {help}).c_str());
        return cli::kExitUsage;
    }
    const auto& invocation = std::get<cli::Invocation>(parsed);
    if (invocation.action != cli::Invocation::Action::Tray)
        return runCommandLine(invocation, argc, argv);

    QApplication application(argc, argv);
    // QApplication took the desktop's locale for the C library; numbers written with printf or
    // read with strtod keep the decimal point, as Qt advises.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(product::kName);
    QApplication::setApplicationVersion(product::version());
    QApplication::setOrganizationDomain(QStringLiteral("kelo.app"));
    QGuiApplication::setDesktopFileName(product::kApplicationId);

    // Before anything touches the settings or the power services: one Kelo per user.
    InstanceLock instance(InstanceLock::defaultPath(product::kApplicationId));
    if (!instance.acquire()) {
        const bool shown = DBusActivation::requestActivation(
            QDBusConnection::sessionBus(), product::kApplicationId, kActivationTimeoutMs);
        std::fprintf(stderr, "kelo: already running (process %lld)%s\n",
                     static_cast<long long>(instance.ownerPid()), shown ? "; showing it" : "");
        return EXIT_SUCCESS;
    }

    Host host(std::move(testHooks));
    host.setUp();
    if (!host.startController())
        return EXIT_FAILURE;
    return QApplication::exec();
}

} // namespace kelo
