#include "run_command.h"

#include "awake/awake_controller.h"
#include "awake/iokit_return.h"
#include "child_command.h"
#include "cli/messages.h"
#include "command_line_main.h"
#include "dbus_power_assertions.h"
#include "kelo_control_client.h"
#include "product.h"

#include <QDBusConnection>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kelo {

namespace {

// The power inhibitors this process holds itself, released when it lets go of them (and by
// the services when the process dies: logind's lock is a file descriptor, the screen saver
// forgets a caller that leaves the bus, the X server a client that goes).
class OwnInhibitors {
public:
    OwnInhibitors()
        : assertions_(QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
                      QString::fromLatin1(product::kApplicationId), x11Suspension(), x11Pulse()),
          awake_(assertions_, std::make_unique<ThreadRunTimers>()) {}
    ~OwnInhibitors() { release(); }

    void release() { awake_.stop(); }

    std::optional<std::string> hold(bool display) {
        const StartResult result = awake_.start(std::nullopt, display);
        const auto* error = std::get_if<AwakeError>(&result);
        if (!error)
            return std::nullopt;
        const auto* failed = std::get_if<AssertionCreationFailed>(error);
        if (failed && failed->code == iokit::kUnsupported)
            return cli::say("the power services are missing (logind on the system bus, and a "
                            "screen saver service or X11 for the display)");
        if (failed && failed->code == iokit::kTimeout)
            return cli::say("the power services did not answer in time");
        if (failed && failed->code == iokit::kNotPermitted)
            return cli::say("the power services refused the request");
        return cli::say("the power services refused the request ({})", {toJson(*error)});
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

// Tells the running Kelo about this command, so its menu lists it for as long as this process
// stays on the bus; the hold that counts is this process's own. The answer is not waited for:
// the command starts at once whatever the tray program does.
void announceToKelo(const std::string& program, bool display) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const KeloControlClient client(bus);
    if (!client.keloRunning())
        return;
    const QString name = QFileInfo(QString::fromLocal8Bit(program.c_str())).fileName();
    client.announceBound(name, display);
}
} // namespace

int runCommand(const cli::Invocation& invocation) {
    const CommandLookup lookup = lookupCommand(invocation.command.front());
    if (lookup.exitStatus != 0) {
        printError(lookup.message);
        return lookup.exitStatus;
    }
    const bool display = invocation.display.value_or(false);
    // Held by this process itself, on the system bus (logind's lock is a descriptor it owns) and
    // on the session bus: it ends with this process however that ends, and lasts whatever
    // becomes of the tray program.
    OwnInhibitors own;
    if (const auto failure = own.hold(display)) {
        printError(cli::say("cannot keep the computer awake: {}", {*failure}));
        return cli::kExitFailure;
    }
    announceToKelo(invocation.command.front(), display);
    std::string failure;
    const ChildEnding ending = runForwardingSignals(lookup.path, invocation.command, &failure);
    if (!failure.empty())
        printError(failure);
    if (ending.signal != 0) {
        // Our own inhibitors go before the process does; the running Kelo stops listing the
        // command when this process leaves the bus.
        own.release();
        std::fflush(nullptr);
        endBySignal(ending.signal);
    }
    return ending.exitStatus;
}

} // namespace kelo
