#pragma once

#include "calls/call_arguments.h"
#include "core/answer.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelo {

// A failure of an operation; what() is the rejection text, after the call's name.
class OperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every call the controller can make (in the popover: every call of its page), the awake and
// system calls and each concern's operations alike: a name and the handler that reads and checks
// its arguments. Names are matched byte for byte; the argument text is parsed as an object before
// any handler runs. Filled before the first call, then only read (from the GUI thread and the
// facade's worker).
class CallTable {
public:
    // Answers with a JSON value; rejects by throwing ArgumentError or OperationError.
    using Handler = std::function<nlohmann::json(const CallArguments&)>;
    // Chooses its own answer, a rejection with any JSON value included; may throw ArgumentError.
    using AnswerHandler = std::function<Answer(const CallArguments&)>;

    void add(std::string name, Handler handler);
    void addAnswering(std::string name, AnswerHandler handler);

    // The answer of the named entry; nothing for a name the table does not have.
    std::optional<Answer> dispatch(std::string_view name, std::string_view argsJson) const;

private:
    std::map<std::string, AnswerHandler, std::less<>> entries_;
};

} // namespace kelo
