#include "command_dispatcher.h"

#include "call_arguments.h"

#include <algorithm>
#include <array>

namespace kelo {

namespace {
Answer unavailable(std::string_view name) {
    return Answer::rejectText("command `" + std::string(name) + "` is not available in this build");
}

template <typename Fn, typename... Args>
Answer runOrUnavailable(std::string_view name, const Fn& fn, Args&&... args) {
    return fn ? fn(std::forward<Args>(args)...) : unavailable(name);
}
} // namespace

CommandDispatcher::CommandDispatcher(AwakeController& awake, SystemCommands system)
    : awake_(awake), system_(std::move(system)) {}

std::optional<Answer> CommandDispatcher::dispatch(std::string_view name,
                                                  std::string_view argsJson) {
    static constexpr std::array<std::string_view, 9> kCommands{"start_caffeinate",
                                                               "stop_caffeinate",
                                                               "check_caffeinate_status",
                                                               "get_installed_and_running",
                                                               "are_apps_running",
                                                               "icns_to_png_base64",
                                                               "theme",
                                                               "get_build_number",
                                                               "open_website"};
    if (std::find(kCommands.begin(), kCommands.end(), name) == kCommands.end())
        return std::nullopt;

    try {
        // Every command gets a well-formed argument object, even one that reads nothing from it.
        const CallArguments args(name, argsJson);
        if (name == "start_caffeinate") {
            const auto duration = args.optionalUint32("duration");
            const bool keepDisplayOn = args.requiredBool("keepDisplayOn");
            const StartResult result = awake_.start(duration, keepDisplayOn);
            if (const auto* status = std::get_if<AwakeStatus>(&result))
                return Answer::resolve(toJson(*status));
            return Answer::reject(toJson(std::get<AwakeError>(result)));
        }
        if (name == "stop_caffeinate") {
            if (const auto failure = awake_.stop())
                return Answer::reject(toJson(*failure));
            return Answer::resolve("null");
        }
        if (name == "check_caffeinate_status")
            return Answer::resolve(toJson(awake_.status()));
        if (name == "get_installed_and_running")
            return runOrUnavailable(name, system_.getInstalledAndRunning);
        if (name == "are_apps_running")
            return runOrUnavailable(name, system_.areAppsRunning, args.requiredStringArray("apps"));
        if (name == "icns_to_png_base64")
            return runOrUnavailable(name, system_.icnsToPngBase64, args.requiredString("icns"));
        if (name == "theme")
            return runOrUnavailable(name, system_.theme);
        if (name == "get_build_number")
            return runOrUnavailable(name, system_.getBuildNumber);
        return runOrUnavailable(name, system_.openWebsite);
    } catch (const ArgumentError& error) {
        return Answer::rejectText(error.what());
    }
}

} // namespace kelo
