#include "app/resident_entry.h"

#include "app/tray_program.h"
#include "cli/command_line.h"
#include "cli/command_line_main.h"
#include "core/product.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace kelo {

int runResident(int argc, char** argv, TestHooks testHooks) {
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const cli::ParseResult parsed = cli::parseCommandLine(arguments, std::time(nullptr));
    if (const auto* usage = std::get_if<cli::UsageError>(&parsed)) {
        printError(usage->message);
        std::fprintf(stderr, "Try '%s --help' for more information.\n", product::kName);
        return cli::kExitUsage;
    }
    const auto& invocation = std::get<cli::Invocation>(parsed);
    if (invocation.action != cli::Invocation::Action::Tray)
        return runCommandLine(invocation, argc, argv);
    return runTrayProgram(argc, argv, std::move(testHooks));
}

} // namespace kelo
