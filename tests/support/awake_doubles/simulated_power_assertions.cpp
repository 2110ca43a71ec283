#include "simulated_power_assertions.h"

#include "awake/iokit_return.h"

namespace kelo {

CreateResult SimulatedPowerAssertions::create(AssertionType type, const std::string& name) {
    std::lock_guard lock(mutex_);
    ++createCalls_;
    if (refuseCreate_) {
        const ReturnCode code = *refuseCreate_;
        refuseCreate_.reset();
        return code;
    }
    if (refusedType_ == type)
        return refusedTypeCode_;
    const AssertionId id = nextId_++;
    held_.emplace(id, Held{id, type, name});
    return id;
}

ReturnCode SimulatedPowerAssertions::release(AssertionId id) {
    std::lock_guard lock(mutex_);
    ++releaseCalls_;
    // A refused release still drops the assertion, as the process would lose it anyway.
    const bool known = held_.erase(id) > 0;
    if (refuseRelease_) {
        const ReturnCode code = *refuseRelease_;
        refuseRelease_.reset();
        return code;
    }
    return known ? iokit::kSuccess : iokit::kNotFound;
}

void SimulatedPowerAssertions::refuseNextCreate(ReturnCode code) {
    std::lock_guard lock(mutex_);
    refuseCreate_ = code;
}

void SimulatedPowerAssertions::refuseType(std::optional<AssertionType> type, ReturnCode code) {
    std::lock_guard lock(mutex_);
    refusedType_ = type;
    refusedTypeCode_ = code;
}

void SimulatedPowerAssertions::refuseNextRelease(ReturnCode code) {
    std::lock_guard lock(mutex_);
    refuseRelease_ = code;
}

std::vector<SimulatedPowerAssertions::Held> SimulatedPowerAssertions::held() const {
    std::lock_guard lock(mutex_);
    std::vector<Held> out;
    for (const auto& [id, held] : held_)
        out.push_back(held);
    return out;
}

int SimulatedPowerAssertions::createCalls() const {
    std::lock_guard lock(mutex_);
    return createCalls_;
}

int SimulatedPowerAssertions::releaseCalls() const {
    std::lock_guard lock(mutex_);
    return releaseCalls_;
}

} // namespace kelo
