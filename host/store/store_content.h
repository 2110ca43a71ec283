#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelo {

// The largest file a store reads and writes; settings are a few hundred bytes.
inline constexpr std::size_t kStoreMaxFileBytes = 1024 * 1024;
// Deeper nesting is refused on reading, as the call table refuses it in arguments.
inline constexpr int kStoreMaxDepth = 64;

// What a store opens with, given the bytes of its file: the defaults overlaid with the members
// the file holds. Empty bytes leave the defaults. Unusable (nullopt): bytes that are not a JSON
// object of bounded nesting, and content whose file text would outgrow the size limit. Invalid
// UTF-8 costs only the texts that hold it.
std::optional<nlohmann::ordered_json> storeContent(std::string_view bytes,
                                                   const nlohmann::ordered_json& defaults);

// The file text: two-blank indentation, one member per line, no final line break.
std::string storeFileText(const nlohmann::ordered_json& content);

} // namespace kelo
