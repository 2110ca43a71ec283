// Any sequence of host commands with any argument texts, against simulated power assertions and
// stand-in system commands. Lines starting with '#' steer the stand-ins instead:
// "#refuse-create CODE", "#refuse-release CODE" and "#fire" (the newest run timer goes off).
#include "fuzz_calls.h"

#include "awake/awake_calls.h"
#include "awake/awake_controller.h"
#include "calls/system_calls.h"
#include "simulated_power_assertions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace kelo;

// Timers that go off only when the input says so.
class InputRunTimers final : public RunTimers {
public:
    void start(std::chrono::seconds, std::function<void()> fire) override {
        pending_.push_back(std::move(fire));
    }
    void cancelAll() override { pending_.clear(); }
    void fireNewest() {
        if (pending_.empty())
            return;
        auto fire = std::move(pending_.back());
        pending_.pop_back();
        fire();
    }

private:
    std::vector<std::function<void()>> pending_;
};

SystemCommands standInCommands() {
    SystemCommands commands;
    commands.getInstalledAndRunning = [] { return Answer::resolve("[]"); };
    commands.areAppsRunning = [](const std::vector<std::string>& apps) {
        return Answer::resolve(nlohmann::json(std::vector<bool>(apps.size(), false)).dump());
    };
    // The text comes back inside a rejection, as a failed conversion names what it got.
    commands.icnsToPngBase64 = [](const std::string& icns) {
        return Answer::rejectText("not an icon: " + icns);
    };
    commands.theme = [] { return Answer::resolve("{}"); };
    // getBuildNumber stays empty: that command answers it is unavailable.
    commands.openWebsite = [] { return Answer::resolve("null"); };
    return commands;
}

bool isHostCommand(std::string_view name) {
    static constexpr std::array<std::string_view, 9> kNames{"start_caffeinate",
                                                            "stop_caffeinate",
                                                            "check_caffeinate_status",
                                                            "get_installed_and_running",
                                                            "are_apps_running",
                                                            "icns_to_png_base64",
                                                            "theme",
                                                            "get_build_number",
                                                            "open_website"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

ReturnCode codeIn(std::string_view text) {
    ReturnCode code = 0;
    std::from_chars(text.data(), text.data() + text.size(), code);
    return code;
}

// Held assertions match the controller: one system assertion while active, and a display
// assertion only beside it.
bool assertionsMatch(SimulatedPowerAssertions& assertions, AwakeController& awake) {
    int system = 0;
    int display = 0;
    for (const auto& held : assertions.held())
        (held.type == AssertionType::PreventUserIdleSystemSleep ? system : display)++;
    return awake.isActive() ? system == 1 && display <= 1 : system == 0 && display == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SimulatedPowerAssertions assertions;
    auto timers = std::make_unique<InputRunTimers>();
    InputRunTimers& clock = *timers;
    AwakeEnvironment environment;
    environment.now = [] { return std::time_t{1700000000}; };
    environment.formatTime = [](std::time_t) {
        return std::string("Tue, 14 Nov 2023 22:13:20 +0000");
    };
    environment.pid = 4242;
    AwakeController awake(assertions, std::move(timers), environment);
    CallTable dispatcher;
    addAwakeCalls(dispatcher, awake);
    addSystemCalls(dispatcher, standInCommands());

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const fuzz::Call& call : fuzz::callsIn(input)) {
        if (call.name == "#refuse-create") {
            assertions.refuseNextCreate(codeIn(call.args));
        } else if (call.name == "#refuse-release") {
            assertions.refuseNextRelease(codeIn(call.args));
        } else if (call.name == "#fire") {
            clock.fireNewest();
        } else {
            const auto answer = dispatcher.dispatch(call.name, call.args);
            if (answer.has_value() != isHostCommand(call.name))
                __builtin_trap(); // a name answered that is not a command, or the reverse
            if (answer && !fuzz::isJson(answer->json))
                __builtin_trap();
            if (answer && call.name == "check_caffeinate_status" && answer->ok &&
                nlohmann::json::parse(answer->json).at("running") != awake.isActive())
                __builtin_trap();
        }
        if (!assertionsMatch(assertions, awake))
            __builtin_trap();
    }
    return 0;
}
