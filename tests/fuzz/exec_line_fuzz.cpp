// Any bytes as an Exec value: splitting it and taking the wrappers off must answer, not crash.
#include "xdg/exec_line.h"
#include "xdg/interpreter_run.h"
#include "xdg/launched_program.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto arguments =
        kelo::splitExecLine(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!arguments)
        return 0;
    if (arguments->size() > size + 1)
        __builtin_trap(); // every argument takes at least one byte or a blank
    if (const auto launched = kelo::launchedProgram(*arguments)) {
        (void)kelo::interpreterRun(kelo::baseName(launched->program), launched->arguments);
        (void)kelo::plainInterpreterRun(launched->arguments);
    }
    return 0;
}
