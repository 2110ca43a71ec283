#include "calls/call_table.h"

namespace kelo {

void CallTable::add(std::string name, Handler handler) {
    AnswerHandler answering = [name, handler = std::move(handler)](const CallArguments& args) {
        try {
            const nlohmann::json result = handler(args);
            return Answer::resolve(
                result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        } catch (const OperationError& error) {
            return Answer::rejectText(name + ": " + error.what());
        }
    };
    addAnswering(std::move(name), std::move(answering));
}

void CallTable::addAnswering(std::string name, AnswerHandler handler) {
    entries_.insert_or_assign(std::move(name), std::move(handler));
}

std::optional<Answer> CallTable::dispatch(std::string_view name, std::string_view argsJson) const {
    const auto it = entries_.find(name);
    if (it == entries_.end())
        return std::nullopt;
    try {
        // Every call gets a well-formed argument object, even one that reads nothing from it.
        const CallArguments args(name, argsJson);
        return it->second(args);
    } catch (const ArgumentError& error) {
        return Answer::rejectText(error.what());
    }
}

} // namespace kelo
