/*
 * Lists the .desktop files below several folders, each under its desktop file ID. One Walk serves
 * all the folders in turn, so its sets of seen folders and seen IDs carry over from one to the
 * next and earlier folders take precedence.
 */
#include "xdg/desktop_file_ids.h"

#include "common/utf8_lossy.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>

namespace kelo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".desktop";

class Walk {
public:
    std::vector<DesktopFile> files;

    void folder(const fs::path& root) { visit(root, root, "", 0); }

private:
    void visit(const fs::path& root, const fs::path& folder, const std::string& prefix, int depth) {
        struct stat info {};
        // stat follows links, so device and inode identify the real folder however it was reached.
        // Inserting before the listing is what stops a link back to a parent.
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            !seenFolders_.insert({info.st_dev, info.st_ino}).second)
            return;
        std::error_code error;
        fs::directory_iterator it(folder, error);
        // The listing is sorted so that the answer does not depend on the file system's order.
        std::vector<fs::directory_entry> entries;
        for (; !error && it != fs::directory_iterator(); it.increment(error))
            entries.push_back(*it);
        std::sort(entries.begin(), entries.end());
        for (const fs::directory_entry& entry : entries) {
            if (files.size() >= kMaxDesktopFiles)
                return;
            const std::string name = entry.path().filename().string();
            if (!isValidUtf8(name))
                continue;
            std::error_code typeError;
            if (entry.is_directory(typeError)) {
                // The root has depth 0, so with a limit of 8 the deepest folder listed is at depth
                // 7.
                if (depth + 1 < kMaxApplicationFolderDepth)
                    visit(root, entry.path(), prefix + name + "-", depth + 1);
                continue;
            }
            if (name.size() <= kExtension.size() || !name.ends_with(kExtension))
                continue;
            std::string id = prefix + name;
            // Within one folder the sorting decides a clash: "a/b.desktop" and "a-b.desktop" share
            // an ID, and "a" sorts first.
            if (seenIds_.insert(id).second)
                files.push_back({std::move(id), entry.path()});
        }
    }

    std::set<std::pair<dev_t, ino_t>> seenFolders_;
    std::unordered_set<std::string> seenIds_;
};

} // namespace

std::vector<DesktopFile> listDesktopFiles(const std::vector<fs::path>& folders) {
    Walk walk;
    for (const fs::path& folder : folders)
        walk.folder(folder);
    return std::move(walk.files);
}

} // namespace kelo
