/*
 * Fills a call table with handlers that turn named calls into answers. A handler reads its
 * arguments from CallArguments, then runs either a method of the awake controller or a function
 * held in SystemCommands. Results of the controller are turned into JSON here, while a system
 * function makes its own Answer. The controller is captured by reference, so it must outlive the
 * entries added here.
 */
#include "calls/host_commands.h"

#include <memory>

namespace kelo {

namespace {
Answer unavailable(std::string_view name) {
    return Answer::rejectText("command `" + std::string(name) + "` is not available in this build");
}

template <typename Fn, typename... Args>
Answer runOrUnavailable(std::string_view name, const Fn& fn, Args&&... args) {
    // The caller has already read the arguments when fn is tested, so "apps" is read even if
    // areAppsRunning is empty.
    return fn ? fn(std::forward<Args>(args)...) : unavailable(name);
}
} // namespace

void addHostCommands(CallTable& table, AwakeController& awake, SystemCommands system) {
    // Shared by the entries below; the table keeps it alive.
    const auto sys = std::make_shared<const SystemCommands>(std::move(system));

    table.addAnswering("start_caffeinate", [&awake](const CallArguments& a) {
        const auto duration = a.optionalUint32("duration");
        const bool keepDisplayOn = a.requiredBool("keepDisplayOn");
        // `replace`: a run in progress gives way to this one once this one holds.
        const bool replace = a.optionalBool("replace").value_or(false);
        // A call without `replace` counts as false and so asks for Refuse; `duration` is handed on
        // as read, with no default chosen here.
        const StartResult result = awake.start(
            duration, keepDisplayOn, replace ? WhileRunning::Replace : WhileRunning::Refuse);
        if (const auto* status = std::get_if<AwakeStatus>(&result))
            return Answer::resolve(toJson(*status));
        return Answer::reject(toJson(std::get<AwakeError>(result)));
    });
    table.addAnswering("stop_caffeinate", [&awake](const CallArguments&) {
        // A value from stop() is the failure; an empty result means success.
        if (const auto failure = awake.stop())
            return Answer::reject(toJson(*failure));
        // Success has no data to report, so the answer is the JSON text null.
        return Answer::resolve("null");
    });
    table.addAnswering("check_caffeinate_status", [&awake](const CallArguments&) {
        return Answer::resolve(toJson(awake.status()));
    });
    table.addAnswering("get_installed_and_running", [sys](const CallArguments&) {
        return runOrUnavailable("get_installed_and_running", sys->getInstalledAndRunning);
    });
    table.addAnswering("are_apps_running", [sys](const CallArguments& a) {
        return runOrUnavailable("are_apps_running", sys->areAppsRunning,
                                a.requiredStringArray("apps"));
    });
    table.addAnswering("icns_to_png_base64", [sys](const CallArguments& a) {
        return runOrUnavailable("icns_to_png_base64", sys->icnsToPngBase64,
                                a.requiredString("icns"));
    });
    table.addAnswering(
        "theme", [sys](const CallArguments&) { return runOrUnavailable("theme", sys->theme); });
    table.addAnswering("get_build_number", [sys](const CallArguments&) {
        return runOrUnavailable("get_build_number", sys->getBuildNumber);
    });
    table.addAnswering("open_website", [sys](const CallArguments&) {
        return runOrUnavailable("open_website", sys->openWebsite);
    });
}

} // namespace kelo
