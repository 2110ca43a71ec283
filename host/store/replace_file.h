#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelo {

// Writes `bytes` to a new file beside `path`, syncs it and renames it over `path`. The rename
// replaces the entry at `path` itself, never what a link there points to, and a write that cannot
// complete (a full disk) leaves the old file as it was. False with the system's wording in
// `error` when the file could not be replaced.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string* error);

} // namespace kelo
