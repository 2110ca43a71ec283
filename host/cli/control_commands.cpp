/*
 * Carries out the start, stop and status commands by calling the running Kelo over the session
 * bus. Each command makes a client, checks the bus before anything else and returns an exit code.
 * Starting first launches this same executable when no Kelo owns the bus name, then repeats the
 * request while the new process is still coming up. A status answer arrives as a map and becomes a
 * StatusReport, which the shared text functions turn into output. Errors from calls pass through
 * describeControlError on their way to printError.
 */
#include "cli/control_commands.h"

#include "cli/command_line_main.h"
#include "cli/detached_launch.h"
#include "cli/messages.h"
#include "cli/status_report.h"
#include "core/product.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <thread>

namespace kelo {

namespace {

using Clock = std::chrono::steady_clock;
// The tray program's start (web engine included) and its UI's first answer, generously.
constexpr std::chrono::seconds kLaunchTimeout{45};
// The pause between looks at the bus name; startCommand waits five of these, 500 ms, between its
// attempts.
constexpr std::chrono::milliseconds kPollInterval{100};

KeloControlClient sessionClient() {
    return KeloControlClient(QDBusConnection::sessionBus());
}

// Comes before any request or launch, so that an unreachable bus is reported as such and no tray
// program is started that could not be talked to.
bool requireBus(const KeloControlClient& client) {
    if (client.connected())
        return true;
    printError(cli::say("cannot reach the session bus (is DBUS_SESSION_BUS_ADDRESS set?)"));
    return false;
}

// Starts the tray program and waits for it to own its name; false with the reason printed.
bool launchTrayProgram(const KeloControlClient& client, Clock::time_point deadline) {
    std::string failure;
    // The launched program is this executable without arguments. Qt knows its path only while a
    // QCoreApplication exists, so one must have been created before.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string log =
        launchLogFile(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), product::kApplicationId);
    const pid_t pid = launchDetached(self, log, &failure);
    if (pid < 0) {
        printError(cli::say("cannot start Kelo: {}", {failure}));
        return false;
    }
    // Ends by owning the name, by the child's end or by the deadline. hasEnded collects the child,
    // so the loop must return once it answers true: a later call could not report that end again.
    while (!client.keloRunning()) {
        int status = 0;
        if (hasEnded(pid, &status)) {
            // Another Kelo holding the instance lock ends the new one at once, successfully.
            printError(cli::say(WIFEXITED(status) && WEXITSTATUS(status) == 0
                                    ? "Kelo is running but cannot be reached on the session bus"
                                    : "Kelo ended during its start"));
            return false;
        }
        // Giving up only stops the waiting; the launched process is left running.
        if (Clock::now() > deadline) {
            printError(cli::say("Kelo did not come up on the session bus in time"));
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// A list of names from the status, absent when the running Kelo does not say.
std::optional<std::vector<std::string>> names(const QVariantMap& map, const QString& key) {
    // Keeps "not told" apart from "told, and empty": a missing key gives nullopt, an empty list
    // gives an empty vector.
    if (!map.contains(key))
        return std::nullopt;
    std::vector<std::string> out;
    for (const QString& name : map.value(key).toStringList())
        out.push_back(name.toStdString());
    return out;
}

// Missing keys fall back to false, zero or empty lists, so a map with fewer entries still yields a
// usable report.
cli::StatusReport reportOf(const QVariantMap& map) {
    cli::StatusReport report;
    report.keloRunning = true;
    report.running = map.value(QStringLiteral("running")).toBool();
    report.startedAt = map.value(QStringLiteral("started_at")).toLongLong();
    report.duration = map.value(QStringLiteral("duration")).toUInt();
    // -1 means no time limit. Without this default a missing key would read as 0, a run with no
    // time left.
    report.secondsLeft = map.value(QStringLiteral("seconds_left"), -1).toLongLong();
    report.display = map.value(QStringLiteral("display")).toBool();
    report.watchedApps = map.value(QStringLiteral("watched_apps")).toUInt();
    for (const QString& command : map.value(QStringLiteral("commands")).toStringList())
        report.commands.push_back(command.toStdString());
    for (const QString& reason : map.value(QStringLiteral("automatic")).toStringList())
        report.automatic.push_back(reason.toStdString());
    report.heldSystem = names(map, QStringLiteral("held_system"));
    report.heldDisplay = names(map, QStringLiteral("held_display"));
    return report;
}

// Runs after the start was accepted, so a failing status call changes only the source of the text,
// not the command's success.
void printStarted(const KeloControlClient& client, const cli::Invocation& invocation) {
    const auto answer = client.status();
    cli::StatusReport report;
    if (const auto* map = std::get_if<QVariantMap>(&answer)) {
        report = reportOf(*map);
    } else {
        // The run is held; say what was asked for.
        report.running = true;
        report.startedAt = std::time(nullptr);
        report.duration = invocation.seconds;
        // A request of 0 seconds has no limit and becomes -1; one of 5400 stays 5400.
        report.secondsLeft = invocation.seconds > 0 ? invocation.seconds : -1;
        report.display = invocation.display.value_or(false);
    }
    std::fputs(cli::startedText(report, std::time(nullptr)).c_str(), stdout);
}

} // namespace

// Picks the text by the error's D-Bus name. An error that matches none of the cases is printed
// with its own message and name.
std::string describeControlError(const ControlError& error) {
    if (error.name == QLatin1String(KeloControlClient::kAppsWatched))
        return cli::say("refused: Kelo is watching applications, which takes priority (see "
                        "\"While using apps...\" in its menu)");
    if (error.name == QLatin1String(KeloControlClient::kStartFailed))
        return cli::say("cannot keep the computer awake: {}", {error.message.toStdString()});
    if (error.name == QLatin1String(KeloControlClient::kNotReady))
        return cli::say("Kelo did not answer in time");
    if (error.name == QLatin1String(KeloControlClient::kBusy))
        return cli::say("Kelo is busy with other requests; try again in a moment");
    if (KeloControlClient::isMissingInterface(error))
        return cli::say("the running Kelo cannot be controlled from the command line; quit it and "
                        "start it again");
    return cli::say("Kelo answered with an error: {} ({})",
                    {error.message.toStdString(), error.name.toStdString()});
}

int startCommand(const cli::Invocation& invocation) {
    const KeloControlClient client = sessionClient();
    if (!requireBus(client))
        return cli::kExitFailure;
    // One deadline covers both the launch and the retries: a launch that takes 40 s leaves 5 s for
    // retrying. It is checked between calls, so a blocking call can run past it.
    const Clock::time_point deadline = Clock::now() + kLaunchTimeout;
    bool launched = false;
    if (!client.keloRunning()) {
        if (!launchTrayProgram(client, deadline))
            return cli::kExitFailure;
        launched = true;
    }
    QVariantMap options;
    // Sent only when given on the command line, so that leaving it out stays different from an
    // explicit false.
    if (invocation.display)
        options.insert(QStringLiteral("display"), *invocation.display);
    for (;;) {
        const auto error = client.start(invocation.seconds, options);
        if (!error) {
            if (!invocation.quiet)
                printStarted(client, invocation);
            return cli::kExitSuccess;
        }
        // A Kelo that has just started may not have its interface or its UI ready yet.
        const bool notYet = error->name == QLatin1String(KeloControlClient::kNotReady) ||
                            (launched && KeloControlClient::isMissingInterface(*error));
        // NotReady is worth repeating for any Kelo. A missing interface is repeated only after a
        // launch from here, because a Kelo that was already running is not expected to gain one.
        if (!notYet || Clock::now() > deadline) {
            printError(describeControlError(*error));
            return cli::kExitFailure;
        }
        std::this_thread::sleep_for(kPollInterval * 5);
    }
}

int stopCommand(const cli::Invocation& invocation) {
    const KeloControlClient client = sessionClient();
    if (!requireBus(client))
        return cli::kExitFailure;
    const auto say = [&invocation](const char* line) {
        if (!invocation.quiet)
            std::printf("%s\n", cli::say(line).c_str());
    };
    if (!client.keloRunning()) {
        // Nothing to stop counts as success, so the command can be repeated without failing.
        say("Kelo was not keeping the computer awake.");
        return cli::kExitSuccess;
    }
    // Asked before the stop only to say what it did; a status that fails does not hold it up.
    const auto before = client.status();
    const auto* was = std::get_if<QVariantMap>(&before);
    if (const auto error = client.stop()) {
        printError(describeControlError(*error));
        return cli::kExitFailure;
    }
    // When the earlier status failed, `was` is null and the line says "Stopped", since the stop
    // itself succeeded.
    say(was && !was->value(QStringLiteral("running")).toBool()
            ? "Kelo was not keeping the computer awake."
            : "Stopped: the computer may sleep again.");
    return cli::kExitSuccess;
}

int statusCommand(const cli::Invocation& invocation) {
    const KeloControlClient client = sessionClient();
    if (!requireBus(client))
        return cli::kExitFailure;
    cli::StatusReport report;
    if (client.keloRunning()) {
        const auto answer = client.status();
        if (const auto* error = std::get_if<ControlError>(&answer)) {
            printError(describeControlError(*error));
            return cli::kExitFailure;
        }
        // Cannot throw: the error alternative has already returned.
        report = reportOf(std::get<QVariantMap>(answer));
    }
    // Without a running Kelo the report keeps its initial values and is still printed, with a
    // success exit code.
    const std::string text = invocation.json ? cli::statusJson(report) : cli::statusText(report);
    std::fputs(text.c_str(), stdout);
    return cli::kExitSuccess;
}

} // namespace kelo
