/*
 * Carries out the start, stop and status commands by calling the tray program over the session bus
 * and turning the outcome into printed text and an exit code. Each command makes its own client
 * and checks the bus before anything else. Start launches the tray program when none is running,
 * then repeats its call until it is accepted, fails for good or runs past a deadline. Stop and
 * status launch nothing: without a running Kelo both succeed, stop by doing nothing and status by
 * reporting default values.
 */
#include "cli/control_commands.h"

#include "cli/command_line_main.h"
#include "cli/detached_launch.h"
#include "cli/status_report.h"
#include "core/product.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

namespace kelo {

namespace {

using Clock = std::chrono::steady_clock;
// The tray program's start (web engine included) and its UI's first answer, generously.
constexpr std::chrono::seconds kLaunchTimeout{45};
// One pause between looks at a launched process; startCommand waits five of them, 500 ms, between
// its calls.
constexpr std::chrono::milliseconds kPollInterval{100};

KeloControlClient sessionClient() {
    return KeloControlClient(QDBusConnection::sessionBus());
}

bool requireBus(const KeloControlClient& client) {
    if (client.connected())
        return true;
    printError("cannot reach the session bus (is DBUS_SESSION_BUS_ADDRESS set?)");
    return false;
}

// Starts the tray program and waits for it to own its name; false with the reason printed.
bool launchTrayProgram(const KeloControlClient& client, Clock::time_point deadline) {
    std::string failure;
    // The tray program is this same executable run without arguments. Finding its path needs a
    // QCoreApplication to exist already.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    // Either variable may be unset: launchLogFile accepts null and returns an empty path when
    // neither holds an absolute one. The launch then goes ahead with its output discarded.
    const std::string log =
        launchLogFile(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), product::kApplicationId);
    const pid_t pid = launchDetached(self, log, &failure);
    if (pid < 0) {
        printError("cannot start Kelo: " + failure);
        return false;
    }
    // The bus name is checked first in each round, so a Kelo that appears there counts as success
    // even if the launched process has ended.
    while (!client.keloRunning()) {
        int status = 0;
        // hasEnded collects the process, so it answers true just once. Leaving at once matters: a
        // later round would see false and wait until the deadline.
        if (hasEnded(pid, &status)) {
            // Another Kelo holding the instance lock ends the new one at once, successfully.
            printError(WIFEXITED(status) && WEXITSTATUS(status) == 0
                           ? "Kelo is running but cannot be reached on the session bus"
                           : "Kelo ended during its start");
            return false;
        }
        if (Clock::now() > deadline) {
            printError("Kelo did not come up on the session bus in time");
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

} // namespace

// Chooses the wording by the error's name. The error's own message is passed on for a failed start
// and for names not handled here, the latter with the name added.
std::string describeControlError(const ControlError& error) {
    if (error.name == QLatin1String(KeloControlClient::kAppsWatched))
        return "refused: Kelo is watching applications, which takes priority (see \"While "
               "using apps...\" in its menu)";
    if (error.name == QLatin1String(KeloControlClient::kStartFailed))
        return "cannot keep the computer awake: " + error.message.toStdString();
    if (error.name == QLatin1String(KeloControlClient::kNotReady))
        return "Kelo did not answer in time";
    if (error.name == QLatin1String(KeloControlClient::kBusy))
        return "Kelo is busy with other requests; try again in a moment";
    if (KeloControlClient::isMissingInterface(error))
        return "the running Kelo cannot be controlled from the command line; quit it and start "
               "it again";
    return "Kelo answered with an error: " + error.message.toStdString() + " (" +
           error.name.toStdString() + ")";
}

int startCommand(const cli::Invocation& invocation) {
    const KeloControlClient client = sessionClient();
    if (!requireBus(client))
        return cli::kExitFailure;
    // One deadline covers the launch and the calls after it: a launch of 40 seconds leaves 5 for
    // retries.
    const Clock::time_point deadline = Clock::now() + kLaunchTimeout;
    bool launched = false;
    if (!client.keloRunning()) {
        if (!launchTrayProgram(client, deadline))
            return cli::kExitFailure;
        launched = true;
    }
    // The entry is sent only when the command line settles it, which keeps "not stated" apart from
    // false.
    QVariantMap options;
    if (invocation.display)
        options.insert(QStringLiteral("display"), *invocation.display);
    for (;;) {
        const auto error = client.start(invocation.seconds, options);
        if (!error)
            return cli::kExitSuccess;
        // A Kelo that has just started may not have its interface or its UI ready yet.
        const bool notYet = error->name == QLatin1String(KeloControlClient::kNotReady) ||
                            (launched && KeloControlClient::isMissingInterface(*error));
        // The clock is read after the call, so start is tried at least once even if the launch
        // used up the time. A missing interface is worth waiting for only after a launch from
        // here.
        if (!notYet || Clock::now() > deadline) {
            printError(describeControlError(*error));
            return cli::kExitFailure;
        }
        std::this_thread::sleep_for(kPollInterval * 5);
    }
}

int stopCommand() {
    const KeloControlClient client = sessionClient();
    if (!requireBus(client))
        return cli::kExitFailure;
    if (!client.keloRunning())
        return cli::kExitSuccess; // nothing keeps the computer awake
    if (const auto error = client.stop()) {
        printError(describeControlError(*error));
        return cli::kExitFailure;
    }
    return cli::kExitSuccess;
}

// A list of names from the status, absent when the running Kelo does not say.
std::optional<std::vector<std::string>> names(const QVariantMap& map, const QString& key) {
    // A key that is present with an empty list gives an empty vector, not nullopt, so "nothing
    // held" and "not said" stay distinct.
    if (!map.contains(key))
        return std::nullopt;
    std::vector<std::string> out;
    for (const QString& name : map.value(key).toStringList())
        out.push_back(name.toStdString());
    return out;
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
        const QVariantMap& map = std::get<QVariantMap>(answer);
        report.keloRunning = true;
        report.running = map.value(QStringLiteral("running")).toBool();
        report.startedAt = map.value(QStringLiteral("started_at")).toLongLong();
        report.duration = map.value(QStringLiteral("duration")).toUInt();
        // A missing key gives -1, which cannot be mistaken for zero seconds left; the other
        // numbers fall back to 0.
        report.secondsLeft = map.value(QStringLiteral("seconds_left"), -1).toLongLong();
        report.display = map.value(QStringLiteral("display")).toBool();
        report.watchedApps = map.value(QStringLiteral("watched_apps")).toUInt();
        for (const QString& command : map.value(QStringLiteral("commands")).toStringList())
            report.commands.push_back(command.toStdString());
        report.heldSystem = names(map, QStringLiteral("held_system"));
        report.heldDisplay = names(map, QStringLiteral("held_display"));
    }
    // The text goes out exactly as built, since fputs adds no line end.
    const std::string text = invocation.json ? cli::statusJson(report) : cli::statusText(report);
    std::fputs(text.c_str(), stdout);
    return cli::kExitSuccess;
}

} // namespace kelo
