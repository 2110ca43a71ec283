/*
 * Value types for what the awake operations report: a status, or one of four errors gathered in a
 * variant, with text conversions for both. Their defaulted comparisons go member by member.
 */
#pragma once

#include "awake/power_assertions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kelo {

struct AwakeStatus {
    bool running = false;
    // Empty while nothing runs, like the two members below.
    std::optional<std::uint32_t> pid;
    // The seconds asked for at the start, not those left; empty when no limit was given.
    std::optional<std::uint32_t> duration;
    std::optional<std::string> starttime;

    friend bool operator==(const AwakeStatus&, const AwakeStatus&) = default;
};

struct AlreadyRunning {
    friend bool operator==(const AlreadyRunning&, const AlreadyRunning&) = default;
};
struct NotRunning {
    friend bool operator==(const NotRunning&, const NotRunning&) = default;
};
struct AssertionCreationFailed {
    ReturnCode code;
    friend bool operator==(const AssertionCreationFailed&,
                           const AssertionCreationFailed&) = default;
};
struct AssertionReleaseFailed {
    AssertionId id;
    ReturnCode code;
    friend bool operator==(const AssertionReleaseFailed&, const AssertionReleaseFailed&) = default;
};

using AwakeError =
    std::variant<AlreadyRunning, AssertionCreationFailed, AssertionReleaseFailed, NotRunning>;

// JSON texts as the UI receives them, members in their fixed order.
std::string toJson(const AwakeStatus& status);
std::string toJson(const AwakeError& error);

} // namespace kelo
