#include "run_command.h"

#include "awake/awake_controller.h"
#include "awake/iokit_return.h"
#include "child_command.h"
#include "command_line_main.h"
#include "dbus_power_assertions.h"
#include "kelo_control_client.h"
#include "product.h"

#include <QDBusConnection>

#include <cstdlib>
#include <memory>

namespace kelo {

namespace {

// The power inhibitors this process holds itself, released when it lets go of them (and by
// the services when the process dies: logind's lock is a file descriptor, the screen saver
// forgets a caller that leaves the bus).
class OwnInhibitors {
public:
    OwnInhibitors()
        : assertions_(QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
                      QString::fromLatin1(product::kApplicationId), x11Suspension(), x11Pulse()),
          awake_(assertions_, std::make_unique<ThreadRunTimers>()) {}
    ~OwnInhibitors() { awake_.stop(); }

    std::optional<std::string> hold(bool display) {
        const StartResult result = awake_.start(std::nullopt, display);
        const auto* error = std::get_if<AwakeError>(&result);
        if (!error)
            return std::nullopt;
        const auto* failed = std::get_if<AssertionCreationFailed>(error);
        if (failed && failed->code == iokit::kUnsupported)
            return "the power services are missing (logind on the system bus, and a screen "
                   "saver service or X11 for the display)";
        if (failed && failed->code == iokit::kTimeout)
            return "the power services did not answer in time";
        if (failed && failed->code == iokit::kNotPermitted)
            return "the power services refused the request";
        return "the power services refused the request (" + toJson(*error) + ")";
    }

private:
    static std::unique_ptr<X11ScreenSaverSuspension> x11Suspension() {
        // No window of our own: the session's X11 display, where it has one.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return nullptr;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        return std::make_unique<X11ScreenSaverSuspension>(display, runtime ? runtime : "");
    }

    static std::unique_ptr<X11ActivityPulse> x11Pulse() {
        const char* display = std::getenv("DISPLAY");
        return display && *display ? std::make_unique<X11ActivityPulse>(display) : nullptr;
    }

    DBusPowerAssertions assertions_;
    AwakeController awake_;
};

// Asks the running Kelo to keep awake for as long as this process stays on the bus, so the
// run shows in its menu. False when no Kelo runs or it refuses (while watching applications).
bool startBoundRun(bool display) {
    const KeloControlClient client(QDBusConnection::sessionBus());
    if (!client.keloRunning())
        return false;
    const auto error =
        client.start(0, {{QStringLiteral("display"), display}, {QStringLiteral("bound"), true}});
    return !error.has_value();
}

} // namespace

int runCommand(const cli::Invocation& invocation) {
    const CommandLookup lookup = lookupCommand(invocation.command.front());
    if (lookup.exitStatus != 0) {
        printError(lookup.message);
        return lookup.exitStatus;
    }
    const bool display = invocation.display.value_or(false);
    std::unique_ptr<OwnInhibitors> own;
    if (!startBoundRun(display)) {
        own = std::make_unique<OwnInhibitors>();
        if (const auto failure = own->hold(display)) {
            printError("cannot keep the computer awake: " + *failure);
            return cli::kExitFailure;
        }
    }
    std::string failure;
    const int status = runForwardingSignals(lookup.path, invocation.command, &failure);
    if (!failure.empty())
        printError(failure);
    return status;
}

} // namespace kelo
