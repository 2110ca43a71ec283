/*
 * Turns statuses and errors into compact JSON text. The ordered JSON type keeps members in the
 * order they are assigned, where the library's default type would sort them by name.
 */
#include "awake/awake_types.h"

#include <nlohmann/json.hpp>

namespace kelo {

namespace {
// Keeps an empty value visible as null, so a status has the same four members whether or not a run
// is held.
template <typename T> nlohmann::ordered_json orNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

struct ErrorToJson {
    nlohmann::ordered_json operator()(const AlreadyRunning&) const { return "AlreadyRunning"; }
    nlohmann::ordered_json operator()(const NotRunning&) const { return "NotRunning"; }
    // Errors with data become an object named after the error: code 5 gives
    // {"AssertionCreationFailed":{"code":5}}, while errors without data are a plain string.
    nlohmann::ordered_json operator()(const AssertionCreationFailed& e) const {
        nlohmann::ordered_json inner;
        inner["code"] = e.code;
        nlohmann::ordered_json outer;
        outer["AssertionCreationFailed"] = inner;
        return outer;
    }
    nlohmann::ordered_json operator()(const AssertionReleaseFailed& e) const {
        nlohmann::ordered_json inner;
        inner["id"] = e.id;
        inner["code"] = e.code;
        nlohmann::ordered_json outer;
        outer["AssertionReleaseFailed"] = inner;
        return outer;
    }
};
} // namespace

std::string toJson(const AwakeStatus& status) {
    nlohmann::ordered_json json;
    json["running"] = status.running;
    json["pid"] = orNull(status.pid);
    json["duration"] = orNull(status.duration);
    json["starttime"] = orNull(status.starttime);
    return json.dump();
}

std::string toJson(const AwakeError& error) {
    return std::visit(ErrorToJson{}, error).dump();
}

} // namespace kelo
