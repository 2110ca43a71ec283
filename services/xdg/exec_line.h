#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// The arguments of a desktop entry's Exec value (already unescaped as a string): split at
// blanks, double quotes removed with the backslash escapes inside them undone, "%%" made "%",
// and the field codes (%f, %U, %i, %c, %k and the deprecated ones) left out, an argument that
// was nothing but field codes with them. Nullopt for a quote that is never closed.
std::optional<std::vector<std::string>> splitExecLine(std::string_view exec);

} // namespace kelo
