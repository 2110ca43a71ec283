#include "core/product.h"

namespace kelo::product {

const char* version() {
    return KELO_VERSION;
}

std::optional<std::string> buildNumber() {
    const std::string configured = KELO_BUILD_NUMBER;
    if (configured.empty())
        return std::nullopt;
    return configured;
}

} // namespace kelo::product
