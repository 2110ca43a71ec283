/*
 * Resolves icon names to files through a table built once in the constructor. addTheme reads a
 * theme's index.theme, has indexTheme list its directories into candidates_, and then recurses
 * into the parents, so themeNames_ ends up in search order. find goes through that order, picks
 * the best candidate of the first theme that has the icon, and turns to the pixmap folders only if
 * no theme has it. Candidates hold indexes into the base folder, theme and directory vectors,
 * which therefore must not be reordered once the table is filled.
 */
#include "xdg/icon_lookup.h"

#include "common/regular_file.h"
#include "xdg/key_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace kelo {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 3> kExtensions = {".png", ".svg", ".xpm"};
constexpr std::uint64_t kMaxIndexBytes = 1024 * 1024;
constexpr int kMaxInheritanceDepth = 16;
constexpr std::string_view kFallbackTheme = "hicolor";

// Names are joined into paths, so one that could lead out of its folder is refused. The view's
// explicit length keeps the NUL in the set of refused characters.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The whole text must be a number from 0 to 100000: "48" gives 48, while "48px", "-1" and an empty
// value give the fallback.
int number(std::optional<std::string_view> raw, int fallback) {
    if (!raw)
        return fallback;
    int value = 0;
    const auto [end, error] = std::from_chars(raw->data(), raw->data() + raw->size(), value);
    if (error != std::errc() || end != raw->data() + raw->size() || value < 0 || value > 100000)
        return fallback;
    return value;
}

// Splits each item of splitListValue again at commas and drops empty parts: "16x16,,32x32," gives
// "16x16" and "32x32".
std::vector<std::string> commaList(std::string_view raw) {
    std::vector<std::string> items;
    for (std::string& item : splitListValue(raw)) {
        std::size_t start = 0;
        while (start <= item.size()) {
            const std::size_t comma = item.find(',', start);
            // For the last part comma is npos, and the huge count is cut to the end of the item.
            // After a trailing comma start equals the size, which substr still allows.
            std::string part = item.substr(start, comma - start);
            if (!part.empty())
                items.push_back(std::move(part));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return items;
}

// A theme directory stays inside its theme: relative, and without "..".
bool isInsideTheme(const std::string& folder) {
    if (folder.empty() || folder.front() == '/')
        return false;
    // Whole path parts are compared, so a folder named "a..b" is accepted.
    for (const fs::path& part : fs::path(folder))
        if (part == "..")
            return false;
    return true;
}

// stat follows links, so a link to a regular file counts as one.
bool isRegularFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

IconLookup::IconLookup(std::vector<fs::path> baseFolders, std::vector<fs::path> pixmapFolders,
                       const std::string& theme, int size)
    : baseFolders_(std::move(baseFolders)), pixmapFolders_(std::move(pixmapFolders)), size_(size) {
    // The wanted theme and its ancestors go in before hicolor, which is added here only if none of
    // them inherits it.
    if (isPlainName(theme))
        addTheme(theme, 0);
    if (std::find(themeNames_.begin(), themeNames_.end(), kFallbackTheme) == themeNames_.end())
        addTheme(std::string(kFallbackTheme), 0);
}

void IconLookup::addTheme(const std::string& name, int depth) {
    // Themes already added are skipped, which ends cycles such as A inheriting B and B inheriting
    // A. The depth limit bounds long chains of distinct themes.
    if (depth > kMaxInheritanceDepth || !isPlainName(name) ||
        std::find(themeNames_.begin(), themeNames_.end(), name) != themeNames_.end())
        return;
    // The theme's description comes from the first base folder that has one.
    std::optional<KeyFile> index;
    for (const fs::path& base : baseFolders_) {
        if (auto text = readSmallRegularFile(base / name / "index.theme", kMaxIndexBytes)) {
            index = KeyFile::parse(std::string_view(text->data(), text->size()));
            break;
        }
    }
    // Without a usable description the name is not recorded and no parents are followed.
    if (!index || !index->hasGroup("Icon Theme"))
        return;
    std::vector<Directory> directories;
    for (const char* key : {"Directories", "ScaledDirectories"}) {
        for (std::string& folder : commaList(index->value("Icon Theme", key).value_or(""))) {
            // A listed directory counts only if it has its own group, which describes its sizes.
            if (!index->hasGroup(folder) || !isInsideTheme(folder))
                continue;
            Directory d;
            const auto field = [&](std::string_view k) { return index->value(folder, k); };
            d.size = number(field("Size"), 0);
            // Size is required; the other fields have defaults, and MinSize and MaxSize default to
            // it.
            if (d.size <= 0)
                continue;
            const std::string_view type = field("Type").value_or("Threshold");
            d.type = type == "Fixed"      ? DirectoryType::Fixed
                     : type == "Scalable" ? DirectoryType::Scalable
                                          : DirectoryType::Threshold;
            d.minSize = number(field("MinSize"), d.size);
            d.maxSize = number(field("MaxSize"), d.size);
            d.threshold = number(field("Threshold"), 2);
            d.scale = std::max(1, number(field("Scale"), 1));
            // The name is moved out only after the last field is read, because field looks up the
            // group by folder.
            d.name = std::move(folder);
            directories.push_back(std::move(d));
        }
    }
    const auto theme = static_cast<std::uint32_t>(themeNames_.size());
    // The name must be stored before indexTheme, which builds paths from it, and before the
    // recursion, which relies on it to notice cycles. Both vectors grow by one per theme, so a
    // single index serves both.
    themeNames_.push_back(name);
    indexTheme(theme, directories);
    themeDirectories_.push_back(std::move(directories));
    // Parents are added depth first: if A inherits B and C, and B inherits D, the order is A, B,
    // D, C.
    for (const std::string& parent : commaList(index->value("Icon Theme", "Inherits").value_or("")))
        addTheme(parent, depth + 1);
}

void IconLookup::indexTheme(std::uint32_t theme, const std::vector<Directory>& directories) {
    // Although the description comes from one base folder, icons are gathered from every base that
    // has a folder of this name, so a user can add icons to a system theme.
    for (std::uint32_t base = 0; base < baseFolders_.size(); ++base) {
        const fs::path themeFolder = baseFolders_[base] / themeNames_[theme];
        const int folder = ::open(themeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue;
        // Themes hold thousands of icons: listed with the plain calls, relative to the theme.
        for (std::uint32_t d = 0; d < directories.size(); ++d) {
            const int sub =
                ::openat(folder, directories[d].name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub < 0)
                continue;
            DIR* listing = ::fdopendir(sub);
            // On success the listing owns sub and closedir closes it; on failure the descriptor is
            // still ours to close.
            if (listing == nullptr) {
                ::close(sub);
                continue;
            }
            while (const dirent* entry = ::readdir(listing)) {
                const std::string_view file = entry->d_name;
                for (std::uint8_t e = 0; e < kExtensions.size(); ++e) {
                    // The size check leaves out files named just ".png", which would have an empty
                    // icon name.
                    if (file.size() > kExtensions[e].size() && file.ends_with(kExtensions[e])) {
                        candidates_[std::string(
                                        file.substr(0, file.size() - kExtensions[e].size()))]
                            .push_back({theme, d, base, e});
                        break;
                    }
                }
            }
            ::closedir(listing);
        }
        ::close(folder);
    }
}

// Directories for scaled displays are never an exact match, but can still be the closest. With the
// default threshold of 2, a Threshold directory of size 48 matches 46 to 50.
bool IconLookup::matchesSize(const Directory& d) const {
    if (d.scale != 1)
        return false;
    switch (d.type) {
    case DirectoryType::Fixed:
        return d.size == size_;
    case DirectoryType::Scalable:
        return d.minSize <= size_ && size_ <= d.maxSize;
    case DirectoryType::Threshold:
        return d.size - d.threshold <= size_ && size_ <= d.size + d.threshold;
    }
    return false;
}

// Measures in real pixels, size times scale, how far a directory is from the wanted size. For 64,
// a Fixed directory of size 32 and scale 2 gives 0, and a Scalable one from 16 to 32 at scale 1
// gives 32.
int IconLookup::sizeDistance(const Directory& d) const {
    switch (d.type) {
    case DirectoryType::Fixed:
        return std::abs(d.size * d.scale - size_);
    case DirectoryType::Scalable:
        if (size_ < d.minSize * d.scale)
            return d.minSize * d.scale - size_;
        if (size_ > d.maxSize * d.scale)
            return size_ - d.maxSize * d.scale;
        return 0;
    case DirectoryType::Threshold:
        // The icon theme rules measure from MinSize and MaxSize here, which a theme may set
        // inside the threshold; a negative distance would beat an exact size.
        if (size_ < (d.size - d.threshold) * d.scale)
            return std::max(0, d.minSize * d.scale - size_);
        if (size_ > (d.size + d.threshold) * d.scale)
            return std::max(0, size_ - d.maxSize * d.scale);
        return 0;
    }
    return std::numeric_limits<int>::max();
}

// Expects the name without its extension, as it is keyed in candidates_.
fs::path IconLookup::pathOf(const std::string& name, const Candidate& c) const {
    return baseFolders_[c.base] / themeNames_[c.theme] /
           themeDirectories_[c.theme][c.directory].name /
           (name + std::string(kExtensions[c.extension]));
}

std::optional<fs::path> IconLookup::find(std::string_view iconName) const {
    std::string name(iconName);
    // "Icon=firefox.png" is not what the icon theme rules ask, but common.
    for (const std::string_view extension : kExtensions)
        if (name.size() > extension.size() && name.ends_with(extension))
            name.resize(name.size() - extension.size());
    if (!isPlainName(name))
        return std::nullopt;

    if (const auto found = candidates_.find(name); found != candidates_.end()) {
        const std::vector<Candidate>& all = found->second;
        // One candidate of any size is enough to end the search at this theme, so a poorly fitting
        // icon here wins over an exact one in a parent.
        for (std::uint32_t theme = 0; theme < themeNames_.size(); ++theme) {
            const Candidate* exact = nullptr;
            const Candidate* closest = nullptr;
            int closestDistance = std::numeric_limits<int>::max();
            // Breaks ties by the directory's place in the theme's lists, then by base folder, then
            // by extension. PNG therefore goes before SVG only within the same directory and base.
            const auto order = [](const Candidate& c) {
                return std::tuple(c.directory, c.base, c.extension);
            };
            for (const Candidate& c : all) {
                if (c.theme != theme)
                    continue;
                const Directory& d = themeDirectories_[theme][c.directory];
                if (matchesSize(d) && (!exact || order(c) < order(*exact)))
                    exact = &c;
                const int distance = sizeDistance(d);
                // Strictly smaller distances replace the choice; equal ones only when they come
                // earlier in the order, so the result does not depend on the order readdir gave.
                if (distance < closestDistance ||
                    (distance == closestDistance && closest && order(c) < order(*closest))) {
                    closest = &c;
                    closestDistance = distance;
                }
            }
            if (exact)
                return pathOf(name, *exact);
            if (closest)
                return pathOf(name, *closest);
        }
    }
    // These folders are not in the table, so the disk is asked on each call. The folder outranks
    // the extension: an .xpm in the first folder wins over a .png in the second.
    for (const fs::path& folder : pixmapFolders_)
        for (const std::string_view extension : kExtensions)
            if (fs::path file = folder / (name + std::string(extension)); isRegularFile(file))
                return file;
    return std::nullopt;
}

} // namespace kelo
