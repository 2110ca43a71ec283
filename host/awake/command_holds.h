#pragma once

#include "awake/awake_types.h"
#include "awake/power_assertions.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelo {

inline constexpr const char* kCommandSystemAssertionPrefix = "Kelo - Keep System Awake for ";
inline constexpr const char* kCommandDisplayAssertionPrefix = "Kelo - Keep Display Awake for ";

// The holds that commands take from outside (`kelo run`, a bound start over D-Bus), beside the
// person's run (AwakeController) and apart from it: each hold has assertions of its own, named
// after its command, taken by take() and given back by release() or when this object goes. So
// no hold ends or shortens another, and the person's starts and stops touch none of them; the
// computer stays awake while any of them, or the person's run, holds.
// take() and release() may wait on the power services: call them one at a time, off the GUI
// thread; list() reads what the last of them left and never waits on a service.
class CommandHolds {
public:
    // A command's hold, or one Kelo takes by itself for a rule the person turned on (media
    // playing, a full-screen window): both stay apart from the person's run, and only the
    // commands' holds are counted as commands.
    enum class Kind { Command, Automatic };

    struct Hold {
        std::uint64_t id = 0;
        std::string name;
        bool display = false;
        Kind kind = Kind::Command;

        bool operator==(const Hold&) const = default;
    };

    explicit CommandHolds(PowerAssertions& assertions);
    ~CommandHolds();
    CommandHolds(const CommandHolds&) = delete;
    CommandHolds& operator=(const CommandHolds&) = delete;

    // Takes hold `id` (non-zero, not held) for the command `name`: the system kept awake, and the
    // display too with `display`. On a refusal nothing of it stays held.
    std::optional<AwakeError> take(std::uint64_t id, const std::string& name, bool display,
                                   Kind kind = Kind::Command);
    // Gives back hold `id`; false when it is not held.
    bool release(std::uint64_t id);
    // The holds in the order they were taken.
    std::vector<Hold> list() const;

private:
    struct Held {
        Hold hold;
        AssertionId system = 0;
        AssertionId display = 0; // 0 = none
    };

    PowerAssertions& assertions_;
    mutable std::mutex mutex_;
    std::map<std::uint64_t, Held> held_;
    std::vector<std::uint64_t> order_;
};

} // namespace kelo
