#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelo {

// Finds application icons the way freedesktop.org's icon theme rules do: in the theme, then in
// the themes it inherits from, then in hicolor, each time the directory that matches the size
// exactly or else the closest one, PNG before SVG before XPM; then in the pixmap folders.
// Each theme directory is listed once, when the lookup is made, so finding is a table lookup.
class IconLookup {
public:
    static constexpr int kPreferredSize = 64;

    // `baseFolders` hold the themes (HOME/.icons, DATA/icons); `pixmapFolders` the loose icons.
    // `theme` may be empty or unknown: hicolor is always looked in.
    IconLookup(std::vector<std::filesystem::path> baseFolders,
               std::vector<std::filesystem::path> pixmapFolders, const std::string& theme,
               int size = kPreferredSize);

    // The file of an icon name ("firefox", also "firefox.png"), or nullopt. A name holding "/"
    // or that is "." or ".." is no icon name.
    std::optional<std::filesystem::path> find(std::string_view iconName) const;

    // The themes looked in, in order.
    const std::vector<std::string>& themes() const { return themeNames_; }

private:
    enum class DirectoryType : std::uint8_t { Fixed, Scalable, Threshold };
    struct Directory {
        std::string name;
        DirectoryType type = DirectoryType::Threshold;
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        int scale = 1;
    };
    struct Candidate {
        std::uint32_t theme;
        std::uint32_t directory; // within its theme
        std::uint32_t base;
        std::uint8_t extension;
    };

    void addTheme(const std::string& name, int depth);
    void indexTheme(std::uint32_t theme, const std::vector<Directory>& directories);
    bool matchesSize(const Directory& directory) const;
    int sizeDistance(const Directory& directory) const;
    std::filesystem::path pathOf(const std::string& name, const Candidate& candidate) const;

    std::vector<std::filesystem::path> baseFolders_;
    std::vector<std::filesystem::path> pixmapFolders_;
    int size_;
    std::vector<std::string> themeNames_;
    std::vector<std::vector<Directory>> themeDirectories_;
    std::unordered_map<std::string, std::vector<Candidate>> candidates_;
};

} // namespace kelo
