#include "cli/command_line_main.h"

#include "cli/control_commands.h"
#include "cli/documentation.h"
#include "cli/run_command.h"
#include "core/product.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <clocale>
#include <cstdio>

namespace kelo {

namespace {
int showVersion() {
    std::printf("%s %s", product::kName, product::version());
    if (const auto build = product::buildNumber())
        std::printf(" (build %s)", build->c_str());
    std::printf("\n");
    return cli::kExitSuccess;
}

// Qt 6.4 gives its own D-Bus types their ids on first use; a reply read on the bus's thread
// meanwhile finds them missing and prints "Trying to construct an instance of an invalid type"
// (QTBUG-108822). They get their ids here, before the bus is used.
void registerDBusTypes() {
    qRegisterMetaType<QDBusArgument>();
    qRegisterMetaType<QDBusMessage>();
    qRegisterMetaType<QDBusObjectPath>();
    qRegisterMetaType<QDBusSignature>();
    qRegisterMetaType<QDBusUnixFileDescriptor>();
    qRegisterMetaType<QDBusVariant>();
}
} // namespace

void printError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", product::kName, message.c_str());
}

int runCommandLine(const cli::Invocation& invocation, int argc, char** argv) {
    using Action = cli::Invocation::Action;
    switch (invocation.action) {
    case Action::ShowHelp:
        std::fputs(cli::helpText(invocation.helpTopic).c_str(), stdout);
        return cli::kExitSuccess;
    case Action::ShowVersion:
        return showVersion();
    case Action::Tray:
        return cli::kExitUsage; // the caller starts the tray program itself
    case Action::Start:
    case Action::Stop:
    case Action::Status:
    case Action::Run:
        break;
    }
    // Only the event machinery and D-Bus: no display connection, no widgets.
    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(product::kName);
    QCoreApplication::setApplicationVersion(product::version());
    registerDBusTypes();
    switch (invocation.action) {
    case Action::Start:
        return startCommand(invocation);
    case Action::Stop:
        return stopCommand(invocation);
    case Action::Status:
        return statusCommand(invocation);
    case Action::Run:
        return runCommand(invocation);
    default:
        return cli::kExitFailure;
    }
}

} // namespace kelo
