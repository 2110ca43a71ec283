#include "store/store_content.h"

#include "common/utf8_lossy.h"
#include "core/json_nesting.h"

namespace kelo {

std::optional<nlohmann::ordered_json> storeContent(std::string_view bytes,
                                                   const nlohmann::ordered_json& defaults) {
    nlohmann::ordered_json content =
        defaults.is_object() ? defaults : nlohmann::ordered_json::object();
    if (bytes.empty())
        return content;
    if (bytes.size() > kStoreMaxFileBytes)
        return std::nullopt;
    // One bad byte costs the one text that holds it, not every setting.
    const std::string text = isValidUtf8(bytes) ? std::string(bytes) : utf8Lossy(bytes);
    const auto stored = jsonNestingWithin(text, kStoreMaxDepth)
                            ? nlohmann::ordered_json::parse(text, nullptr, false)
                            : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    if (!stored.is_object())
        return std::nullopt;
    for (const auto& [key, value] : stored.items())
        content[key] = value;
    // A compact file can grow past the limit once laid out; the store would then refuse every
    // change, since it never writes a file it would not read back.
    if (storeFileText(content).size() > kStoreMaxFileBytes)
        return std::nullopt;
    return content;
}

std::string storeFileText(const nlohmann::ordered_json& content) {
    return content.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace kelo
