#pragma once

#include "call_arguments.h"
#include "command_router.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace kelo {

// A failure of a shell operation; what() is the rejection text.
class OperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The shell operations offered to the page ("menu.create", "store.set", ...). Each handler
// gets checked arguments and answers with a JSON value; it may throw ArgumentError or
// OperationError to reject the call.
class FacilityRouter final : public CommandRouter {
public:
    using Handler = std::function<nlohmann::json(const CallArguments&)>;

    void add(std::string name, Handler handler);
    std::optional<Answer> dispatch(std::string_view name, std::string_view argsJson) override;

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

} // namespace kelo
