#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kelo::test {

// A bundle folder `name` inside `folder`, with Contents/Info.plist holding `infoPlist` when given.
std::filesystem::path makeBundle(const std::filesystem::path& folder, const std::string& name,
                                 const std::optional<std::string>& infoPlist = std::nullopt);

} // namespace kelo::test
