#pragma once

#include <optional>
#include <string>

namespace kelo::test {

// An Info.plist dictionary with CFBundleIconFile (when given) and a few keys real bundles have.
std::string xmlInfoPlist(const std::optional<std::string>& iconFile);
std::string binaryInfoPlist(const std::optional<std::string>& iconFile);

// Any plist document in the binary format, written by libplist from its XML form.
std::string binaryFromXml(const std::string& xml);

} // namespace kelo::test
