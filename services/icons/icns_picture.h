#pragma once

#include "common/byte_source.h"
#include "icons/icns_index.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelo {

// The chosen picture as PNG bytes, or nothing and the reason in `error`. PNG elements are
// checked (not JPEG 2000, a readable header of the type's size) and returned unchanged;
// 24-bit colour elements are decoded, given their mask as alpha and encoded as RGBA PNG.
std::optional<std::vector<std::uint8_t>> icnsPictureAsPng(const ByteSource& source,
                                                          const IcnsIndex& index,
                                                          const IcnsElement& picture,
                                                          std::string* error);

} // namespace kelo
