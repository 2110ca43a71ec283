#pragma once

#include "answer.h"

#include <optional>
#include <string_view>

namespace kelo {

// One table of named calls. dispatch() answers the calls it knows and returns nothing for the
// rest, so routers can be chained; a name no router knows is rejected as not found.
class CommandRouter {
public:
    virtual ~CommandRouter() = default;
    virtual std::optional<Answer> dispatch(std::string_view name, std::string_view argsJson) = 0;
};

} // namespace kelo
