#pragma once

#include <string>
#include <string_view>

namespace kelo::cli {

// Texts made from the command table: `kelo --help` (topic empty) or `kelo help COMMAND`, the
// manual page in roff, and the bash completion script.
std::string helpText(std::string_view topic = {});
std::string manualPage(std::string_view version);
std::string bashCompletion();

} // namespace kelo::cli
