#include "apps/bundle_name.h"

namespace kelo {

bool hasAppExtension(std::string_view entryName) {
    const std::size_t dot = entryName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    return entryName.substr(dot + 1) == "app";
}

std::string_view withoutExtension(std::string_view entryName) {
    const std::size_t dot = entryName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return entryName;
    return entryName.substr(0, dot);
}

} // namespace kelo
