#pragma once

#include "awake/power_assertions.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kelo {

// In-memory assertions for tests and for machines without any power service.
class SimulatedPowerAssertions final : public PowerAssertions {
public:
    struct Held {
        AssertionId id;
        AssertionType type;
        std::string name;
    };

    CreateResult create(AssertionType type, const std::string& name) override;
    ReturnCode release(AssertionId id) override;

    // The next create (or release) fails with this code instead of doing its work.
    void refuseNextCreate(ReturnCode code);
    void refuseNextRelease(ReturnCode code);
    // Every create of this type fails with this code, until cleared with nullopt.
    void refuseType(std::optional<AssertionType> type, ReturnCode code = 0);

    std::vector<Held> held() const;
    int createCalls() const;
    int releaseCalls() const;

private:
    mutable std::mutex mutex_;
    std::map<AssertionId, Held> held_;
    AssertionId nextId_ = 1;
    std::optional<ReturnCode> refuseCreate_;
    std::optional<ReturnCode> refuseRelease_;
    std::optional<AssertionType> refusedType_;
    ReturnCode refusedTypeCode_ = 0;
    int createCalls_ = 0;
    int releaseCalls_ = 0;
};

} // namespace kelo
