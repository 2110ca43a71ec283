#include "facility_router.h"

namespace kelo {

void FacilityRouter::add(std::string name, Handler handler) {
    handlers_.insert_or_assign(std::move(name), std::move(handler));
}

std::optional<Answer> FacilityRouter::dispatch(std::string_view name, std::string_view argsJson) {
    const auto it = handlers_.find(name);
    if (it == handlers_.end())
        return std::nullopt;
    try {
        const CallArguments args(name, argsJson);
        const nlohmann::json result = it->second(args);
        return Answer::resolve(
            result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } catch (const ArgumentError& error) {
        return Answer::rejectText(error.what());
    } catch (const OperationError& error) {
        return Answer::rejectText(std::string(name) + ": " + error.what());
    }
}

} // namespace kelo
