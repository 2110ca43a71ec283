#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelo::test {

// A fresh folder under the system's temporary folder, removed with everything in it. Its path
// has no symbolic links, so it compares equal to what the kernel reports for files inside it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Creates the folder (and its parents) below this one and gives its path.
    std::filesystem::path folder(const std::filesystem::path& relative) const;
    std::filesystem::path file(const std::filesystem::path& relative,
                               std::string_view content) const;

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, std::string_view content);
std::string readFile(const std::filesystem::path& path);

} // namespace kelo::test
