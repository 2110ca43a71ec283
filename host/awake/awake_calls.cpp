/*
 * Binds three named calls to one AwakeController: each handler reads its arguments, runs the
 * controller and turns the outcome into a resolved or rejected JSON answer. The handlers keep only
 * a reference to the controller, so it has to outlive the table's use of them.
 */
#include "awake/awake_calls.h"

namespace kelo {

void addAwakeCalls(CallTable& calls, AwakeController& awake) {
    calls.addAnswering("start_caffeinate", [&awake](const CallArguments& a) {
        const auto duration = a.optionalUint32("duration");
        const bool keepDisplayOn = a.requiredBool("keepDisplayOn");
        // `replace`: a run in progress gives way to this one once this one holds.
        const bool replace = a.optionalBool("replace").value_or(false);
        const StartResult result = awake.start(
            duration, keepDisplayOn, replace ? WhileRunning::Replace : WhileRunning::Refuse);
        if (const auto* status = std::get_if<AwakeStatus>(&result))
            return Answer::resolve(toJson(*status));
        return Answer::reject(toJson(std::get<AwakeError>(result)));
    });
    calls.addAnswering("stop_caffeinate", [&awake](const CallArguments&) {
        if (const auto failure = awake.stop())
            return Answer::reject(toJson(*failure));
        // A successful stop has no data to give, so the answer is the JSON text null.
        return Answer::resolve("null");
    });
    calls.addAnswering("check_caffeinate_status", [&awake](const CallArguments&) {
        return Answer::resolve(toJson(awake.status()));
    });
}

} // namespace kelo
