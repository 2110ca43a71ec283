/*
 * Registers handlers that pass named calls on to the functions held in a SystemCommands. The
 * functions are moved into one const object, and each handler holds a shared pointer to it. A
 * handler reads the argument its function needs, if there is one, and returns the function's
 * Answer unchanged.
 */
#include "calls/system_calls.h"

#include <memory>

namespace kelo {

namespace {
Answer unavailable(std::string_view name) {
    return Answer::rejectText("command `" + std::string(name) + "` is not available in this build");
}

template <typename Fn, typename... Args>
Answer runOrUnavailable(std::string_view name, const Fn& fn, Args&&... args) {
    // The test guards against calling an empty function. It does not guard the arguments: those
    // are evaluated before this call, so "icns" is read even when icnsToPngBase64 is empty.
    return fn ? fn(std::forward<Args>(args)...) : unavailable(name);
}
} // namespace

void addSystemCalls(CallTable& calls, SystemCommands system) {
    // Shared by the entries below; the table keeps it alive.
    const auto sys = std::make_shared<const SystemCommands>(std::move(system));

    calls.addAnswering("get_installed_and_running", [sys](const CallArguments&) {
        return runOrUnavailable("get_installed_and_running", sys->getInstalledAndRunning);
    });
    calls.addAnswering("are_apps_running", [sys](const CallArguments& a) {
        return runOrUnavailable("are_apps_running", sys->areAppsRunning,
                                a.requiredStringArray("apps"));
    });
    calls.addAnswering("icns_to_png_base64", [sys](const CallArguments& a) {
        return runOrUnavailable("icns_to_png_base64", sys->icnsToPngBase64,
                                a.requiredString("icns"));
    });
    calls.addAnswering(
        "theme", [sys](const CallArguments&) { return runOrUnavailable("theme", sys->theme); });
    calls.addAnswering("get_build_number", [sys](const CallArguments&) {
        return runOrUnavailable("get_build_number", sys->getBuildNumber);
    });
    calls.addAnswering("open_website", [sys](const CallArguments&) {
        return runOrUnavailable("open_website", sys->openWebsite);
    });
}

} // namespace kelo
