/*
 * Turns the program's arguments into one of three outcomes and passes on the exit code. A usage
 * error is printed with a hint at the matching help, and a parsed command goes to the command
 * line. Everything else goes to the tray program, the one path that receives the test hooks.
 */
#include "app/resident_entry.h"

#include "app/tray_program.h"
#include "appearance/preferred_language.h"
#include "cli/command_line.h"
#include "cli/command_line_main.h"
#include "cli/messages.h"
#include "core/product.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace kelo {

int runResident(int argc, char** argv, TestHooks testHooks) {
    // With argc 0 there is no program name to skip, and min(argc, 1) gives an empty range instead
    // of one that starts past its end.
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
    return runTrayProgram(argc, argv, std::move(testHooks));
}

} // namespace kelo
