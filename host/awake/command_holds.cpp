#include "awake/command_holds.h"

#include <algorithm>

namespace kelo {

CommandHolds::CommandHolds(PowerAssertions& assertions) : assertions_(assertions) {}

CommandHolds::~CommandHolds() {
    std::lock_guard lock(mutex_);
    for (const auto& [id, held] : held_) {
        assertions_.release(held.system);
        if (held.display != 0)
            assertions_.release(held.display);
    }
}

std::optional<AwakeError> CommandHolds::take(std::uint64_t id, const std::string& name,
                                             bool display, Kind kind) {
    {
        std::lock_guard lock(mutex_);
        if (id == 0 || held_.contains(id))
            return AlreadyRunning{};
    }
    // Outside the lock: the services may take their time, and list() must not wait for them.
    const CreateResult system = assertions_.create(AssertionType::PreventUserIdleSystemSleep,
                                                   kCommandSystemAssertionPrefix + name);
    if (const auto* code = std::get_if<ReturnCode>(&system))
        return AssertionCreationFailed{*code};
    Held held{{id, name, display, kind}, std::get<AssertionId>(system), 0};
    if (display) {
        const CreateResult screen = assertions_.create(AssertionType::PreventUserIdleDisplaySleep,
                                                       kCommandDisplayAssertionPrefix + name);
        if (const auto* code = std::get_if<ReturnCode>(&screen)) {
            assertions_.release(held.system);
            return AssertionCreationFailed{*code};
        }
        held.display = std::get<AssertionId>(screen);
    }
    std::lock_guard lock(mutex_);
    held_.emplace(id, std::move(held));
    order_.push_back(id);
    return std::nullopt;
}

bool CommandHolds::release(std::uint64_t id) {
    Held held;
    {
        std::lock_guard lock(mutex_);
        const auto it = held_.find(id);
        if (it == held_.end())
            return false;
        held = std::move(it->second);
        held_.erase(it);
        std::erase(order_, id);
    }
    // A refused release leaves nothing to retry: the service has forgotten it or never will.
    assertions_.release(held.system);
    if (held.display != 0)
        assertions_.release(held.display);
    return true;
}

std::vector<CommandHolds::Hold> CommandHolds::list() const {
    std::lock_guard lock(mutex_);
    std::vector<Hold> holds;
    holds.reserve(order_.size());
    for (const std::uint64_t id : order_)
        holds.push_back(held_.at(id).hold);
    return holds;
}

} // namespace kelo
