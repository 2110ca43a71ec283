#include "calls/call_arguments.h"

#include "core/json_nesting.h"

#include <cmath>

namespace kelo {

CallArguments::CallArguments(std::string_view command, std::string_view argsJson)
    : command_(command) {
    const auto reject = [&](const char* why) {
        throw ArgumentError("invalid arguments for command `" + command_ + "`: " + why);
    };
    if (argsJson.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        object_ = nlohmann::json::object();
        return;
    }
    if (argsJson.size() > kMaxTextBytes)
        reject("the argument object is too large");
    if (!jsonNestingWithin(argsJson, kMaxDepth))
        reject("the argument object is nested too deeply");
    object_ = nlohmann::json::parse(argsJson, nullptr, false);
    if (object_.is_discarded())
        reject("the arguments are not valid JSON");
    if (!object_.is_object())
        reject("the arguments must be a JSON object");
}

const nlohmann::json* CallArguments::member(const char* name) const {
    const auto it = object_.find(name);
    if (it == object_.end() || it->is_null())
        return nullptr;
    return &*it;
}

void CallArguments::fail(const char* name, const std::string& why) const {
    throw ArgumentError("invalid argument `" + std::string(name) + "` for command `" + command_ +
                        "`: " + why);
}

std::optional<std::uint32_t> CallArguments::optionalUint32(const char* name) const {
    const nlohmann::json* value = member(name);
    if (!value)
        return std::nullopt;
    constexpr double kMax = 4294967295.0;
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= 4294967295u)
        return static_cast<std::uint32_t>(value->get<std::uint64_t>());
    if (value->is_number_float()) {
        // JavaScript has only doubles: 3600 may arrive as 3600.0 or 3.6e3.
        const double d = value->get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && d >= 0.0 && d <= kMax)
            return static_cast<std::uint32_t>(d);
    }
    fail(name, "expected a whole number from 0 to 4294967295");
}

bool CallArguments::requiredBool(const char* name) const {
    const nlohmann::json* value = member(name);
    if (!value)
        fail(name, "missing required boolean");
    if (!value->is_boolean())
        fail(name, "expected a boolean");
    return value->get<bool>();
}

std::optional<bool> CallArguments::optionalBool(const char* name) const {
    if (!member(name))
        return std::nullopt;
    return requiredBool(name);
}

std::string CallArguments::requiredString(const char* name) const {
    const nlohmann::json* value = member(name);
    if (!value)
        fail(name, "missing required text");
    if (!value->is_string())
        fail(name, "expected a text");
    return value->get<std::string>();
}

std::vector<std::string> CallArguments::requiredStringArray(const char* name) const {
    const nlohmann::json* value = member(name);
    if (!value)
        fail(name, "missing required array of texts");
    if (!value->is_array())
        fail(name, "expected an array of texts");
    std::vector<std::string> out;
    out.reserve(value->size());
    for (const auto& element : *value) {
        if (!element.is_string())
            fail(name, "expected an array of texts");
        out.push_back(element.get<std::string>());
    }
    return out;
}

std::uint32_t CallArguments::requiredUint32(const char* name) const {
    if (!member(name))
        fail(name, "missing required whole number");
    return *optionalUint32(name);
}

std::int64_t CallArguments::requiredInt(const char* name, std::int64_t min,
                                        std::int64_t max) const {
    const nlohmann::json* value = member(name);
    const std::string range =
        "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    if (!value)
        fail(name, "missing required whole number");
    if (value->is_number_integer()) {
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > static_cast<std::uint64_t>(max))
            fail(name, range);
        const auto n = value->get<std::int64_t>();
        if (n >= min && n <= max)
            return n;
    } else if (value->is_number_float()) {
        // Bounds turned into doubles may round outwards (2^63 - 1 becomes 2^63): convert only
        // what fits a 64-bit integer, then compare exactly.
        constexpr double kTwoTo63 = 9223372036854775808.0;
        const double d = value->get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && d >= -kTwoTo63 && d < kTwoTo63) {
            const auto n = static_cast<std::int64_t>(d);
            if (n >= min && n <= max)
                return n;
        }
    }
    fail(name, range);
}

std::optional<std::string> CallArguments::optionalString(const char* name) const {
    const nlohmann::json* value = member(name);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(name, "expected a text");
    return value->get<std::string>();
}

double CallArguments::requiredNumber(const char* name) const {
    const nlohmann::json* value = member(name);
    if (!value)
        fail(name, "missing required number");
    if (!value->is_number() || !std::isfinite(value->get<double>()))
        fail(name, "expected a finite number");
    return value->get<double>();
}

nlohmann::json CallArguments::anyValue(const char* name) const {
    const nlohmann::json* value = member(name);
    return value ? *value : nlohmann::json(nullptr);
}

const nlohmann::json& CallArguments::requiredObject(const char* name) const {
    const nlohmann::json* value = member(name);
    if (!value)
        fail(name, "missing required object");
    if (!value->is_object())
        fail(name, "expected an object");
    return *value;
}

const nlohmann::json& CallArguments::requiredArray(const char* name) const {
    const nlohmann::json* value = member(name);
    if (!value)
        fail(name, "missing required array");
    if (!value->is_array())
        fail(name, "expected an array");
    return *value;
}

} // namespace kelo
