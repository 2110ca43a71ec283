#include "core/answer.h"

#include <nlohmann/json.hpp>

namespace kelo {

Answer Answer::rejectText(const std::string& text) {
    return reject(
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace kelo
