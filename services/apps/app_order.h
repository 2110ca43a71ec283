#pragma once

#include "apps/installed_app.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// The text with the full Unicode lower-case mapping applied (İ becomes "i" and a combining dot).
std::string lowerCaseUtf8(std::string_view utf8);

// Stable: running applications first, then by lower-cased name as UTF-8 bytes.
void sortInstalledApps(std::vector<InstalledApp>& apps);

} // namespace kelo
