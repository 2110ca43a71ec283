/*
 * Connects the control relay, the battery and the caller holds to the call table and the event
 * sink. Incoming arguments are checked and turned into ControlStatus or ControlOutcome before the
 * relay sees them; outgoing events carry the same JSON as the matching query. The registered
 * callbacks keep references, so the objects passed in must outlive them.
 */
#include "control/control_facilities.h"

#include <cmath>

namespace kelo {

namespace {
// Unix milliseconds, or 0 for null.
std::int64_t unixMsOrZero(const CallArguments& a, const char* name) {
    const nlohmann::json value = a.anyValue(name);
    if (value.is_null())
        return 0;
    // Up to the year 275760, as far as JavaScript dates reach.
    constexpr double kMaxMs = 8.64e15;
    if (!value.is_number())
        a.fail(name, "expected Unix milliseconds or null");
    // Read as a double, so fractions are accepted and rounded down: 1500.7 becomes 1500. The range
    // is checked before the cast because converting a double that does not fit the integer type is
    // undefined.
    const double ms = value.get<double>();
    if (!std::isfinite(ms) || ms < 0 || ms > kMaxMs)
        a.fail(name, "expected Unix milliseconds from 0 to 8.64e15 or null");
    return static_cast<std::int64_t>(std::floor(ms));
}

ControlStatus controlStatus(const CallArguments& a) {
    ControlStatus status;
    status.running = a.requiredBool("running");
    status.startedAtMs = unixMsOrZero(a, "startedAt");
    status.duration = a.optionalUint32("duration").value_or(0);
    status.display = a.requiredBool("display");
    status.watchedApps = a.requiredUint32("watchedApps");
    // When the setting is not sent, the run's own display state stands in for it.
    status.displaySetting = a.optionalBool("displaySetting").value_or(status.display);
    return status;
}

ControlOutcome controlOutcome(const CallArguments& a) {
    // An outcome without a failure means done; `error` and `message` are not read then.
    if (a.requiredBool("ok"))
        return {};
    const std::string error = a.requiredString("error");
    ControlOutcome outcome;
    // The controller may report only these two failures; NotReady and Busy are produced on the
    // host side.
    if (error == "appsWatched")
        outcome.failure = ControlFailure::AppsWatched;
    else if (error == "startFailed")
        outcome.failure = ControlFailure::StartFailed;
    else
        a.fail("error", "expected \"appsWatched\" or \"startFailed\"");
    outcome.message = a.optionalString("message").value_or("");
    return outcome;
}
} // namespace

nlohmann::json batteryJson(const BatteryReading& reading) {
    return {{"available", reading.available},
            {"onBattery", reading.onBattery},
            {"percentage", reading.percentage}};
}

void addControlOperations(CallTable& calls, ControlRelay& relay, BatterySource& battery,
                          EventSink& events) {
    // Answers for requests nobody waits for any more (timed out, unknown) are dropped.
    calls.add("control.reply", [&relay](const CallArguments& a) {
        const std::uint32_t id = a.requiredUint32("id");
        const ControlOutcome outcome = controlOutcome(a);
        relay.reply(id, outcome);
        return nlohmann::json(nullptr);
    });
    calls.add("control.status", [&relay](const CallArguments& a) {
        relay.updateStatus(controlStatus(a));
        return nlohmann::json(nullptr);
    });
    calls.add("battery.get",
              [&battery](const CallArguments&) { return batteryJson(battery.reading()); });
    battery.setListener([&events](const BatteryReading& reading) {
        events.emitEvent("battery", batteryJson(reading).dump());
    });
}

void addCommandHoldOperations(CallTable& calls, CallerHolds& holds, EventSink& events) {
    const auto commands = [&holds] {
        // Starts as an array so that no holds gives [] and not null.
        nlohmann::json names = nlohmann::json::array();
        for (const QString& name : holds.names())
            names.push_back(name.toStdString());
        return nlohmann::json{{"commands", names}};
    };
    calls.add("control.commands", [commands](const CallArguments&) { return commands(); });
    // `holds` is also the context object, so the connection ends with it.
    QObject::connect(&holds, &CallerHolds::changed, &holds,
                     [&events, commands] { events.emitEvent("command-holds", commands().dump()); });
}

} // namespace kelo
