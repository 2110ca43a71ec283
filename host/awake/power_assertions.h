#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace kelo {

enum class AssertionType {
    PreventUserIdleSystemSleep,
    PreventUserIdleDisplaySleep,
};

using AssertionId = std::uint32_t;
using ReturnCode = std::int32_t;

// Either the new assertion's identifier or a non-zero IOKit-style return code.
using CreateResult = std::variant<AssertionId, ReturnCode>;

// The platform's power assertions. Identifiers are non-zero; codes are 0 on success.
// Calls may come from any thread, always under the caller's lock, one at a time.
class PowerAssertions {
public:
    virtual ~PowerAssertions() = default;
    virtual CreateResult create(AssertionType type, const std::string& name) = 0;
    virtual ReturnCode release(AssertionId id) = 0;
};

} // namespace kelo
