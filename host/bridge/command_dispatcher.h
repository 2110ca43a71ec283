#pragma once

#include "../awake/awake_controller.h"
#include "command_router.h"
#include "system_commands.h"

namespace kelo {

// The nine host commands: names matched byte for byte, arguments checked before anything runs.
class CommandDispatcher final : public CommandRouter {
public:
    CommandDispatcher(AwakeController& awake, SystemCommands system);
    std::optional<Answer> dispatch(std::string_view name, std::string_view argsJson) override;

private:
    AwakeController& awake_;
    SystemCommands system_;
};

} // namespace kelo
