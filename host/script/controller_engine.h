#pragma once

#include "script/script_callbacks.h"
#include "script/script_errors.h"
#include "script/script_host_object.h"
#include "script/script_timers.h"
#include "script/script_watchdog.h"

#include <QJSEngine>
#include <QString>

#include <chrono>
#include <string>
#include <variant>

namespace kelo {

// The engine the controller's script runs in: console, globalThis, the timers and __keloHost,
// on the thread that makes it. Errors the script throws (at start, in callbacks, in event
// receivers) are reported, one line each, and the engine goes on; so does a script that runs
// longer than `limit` at a time, which is stopped.
class ControllerEngine {
public:
    // The value as JSON text, or why there is none.
    using JsonOrError = std::variant<QString, std::string>;

    // Generous for a controller that answers in milliseconds, short beside a frozen tray.
    static constexpr std::chrono::milliseconds kScriptTimeLimit{5000};

    explicit ControllerEngine(ScriptHostCalls calls,
                              ScriptErrorReport report = reportScriptErrorToStderr,
                              std::chrono::milliseconds limit = kScriptTimeLimit);
    ~ControllerEngine();
    ControllerEngine(const ControllerEngine&) = delete;
    ControllerEngine& operator=(const ControllerEngine&) = delete;

    // Runs a classic script; false (and one report with the file and line) when it does not
    // parse or throws.
    bool run(const QString& source, const QString& fileName);

    // Evaluates an expression in the global scope and answers JSON.stringify of its value.
    JsonOrError evaluateJson(const QString& expression);

    // Host events go to host().deliverEvent.
    ScriptHostObject& host() { return host_; }
    ScriptTimers& timers() { return timers_; }

private:
    // Reports that the watchdog stopped the script in `where`; answers the report.
    std::string stopped(const QString& where);

    // Declared first: the engine outlives everything holding its values.
    QJSEngine engine_;
    ScriptErrorReport report_;
    ScriptWatchdog watchdog_;
    ScriptCallbacks callbacks_;
    ScriptTimers timers_;
    ScriptHostObject host_;
};

} // namespace kelo
