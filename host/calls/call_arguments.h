#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// Thrown for an argument that is missing or of the wrong type; what() is the rejection text.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The argument object of one call, with typed extraction. A member that is missing or null
// counts as absent; members nobody asks for are ignored.
class CallArguments {
public:
    // Parses the text of the argument object; empty text is an empty object. Throws
    // ArgumentError when it is not a JSON object, too large or too deeply nested.
    CallArguments(std::string_view command, std::string_view argsJson);

    std::optional<std::uint32_t> optionalUint32(const char* name) const;
    bool requiredBool(const char* name) const;
    std::optional<bool> optionalBool(const char* name) const;
    std::string requiredString(const char* name) const;
    std::vector<std::string> requiredStringArray(const char* name) const;
    std::uint32_t requiredUint32(const char* name) const;
    std::int64_t requiredInt(const char* name, std::int64_t min, std::int64_t max) const;
    std::optional<std::string> optionalString(const char* name) const;
    double requiredNumber(const char* name) const;
    // Any JSON value, null included (a missing member counts as null).
    nlohmann::json anyValue(const char* name) const;
    const nlohmann::json& requiredObject(const char* name) const;
    const nlohmann::json& requiredArray(const char* name) const;

    static constexpr std::size_t kMaxTextBytes = 16 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    [[noreturn]] void fail(const char* name, const std::string& why) const;

private:
    const nlohmann::json* member(const char* name) const;

    std::string command_;
    nlohmann::json object_;
};

} // namespace kelo
