#include "desktop_apps.h"

#include "common/regular_file.h"
#include "common/utf8_lossy.h"
#include "icons/icon_file_limits.h"
#include "xdg/desktop_entry.h"
#include "xdg/desktop_file_ids.h"
#include "xdg/desktop_icon_theme.h"
#include "xdg/entry_visibility.h"
#include "xdg/exec_line.h"
#include "xdg/icon_lookup.h"
#include "xdg/locale_keys.h"
#include "xdg/program_resolution.h"

#include <sys/stat.h>

namespace kelo {

namespace fs = std::filesystem;

namespace {

// An icon file the conversion will take: a regular file (links followed) of a sane size.
bool isUsableIcon(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uint64_t>(info.st_size) <= kMaxIconFileBytes;
}

std::optional<std::string> iconFile(const std::string& icon, const IconLookup& lookup) {
    if (icon.empty())
        return std::nullopt;
    std::optional<fs::path> file;
    if (icon.front() == '/')
        file = fs::path(icon);
    else
        file = lookup.find(icon);
    if (!file || !isUsableIcon(*file) || !isValidUtf8(file->native()))
        return std::nullopt;
    return file->string();
}

IconLookup iconLookupFor(const DesktopEnvironment& desktop) {
    std::vector<fs::path> bases{desktop.home / ".icons"};
    std::vector<fs::path> pixmaps;
    for (const fs::path& data : desktop.dataFolders) {
        bases.push_back(data / "icons");
        pixmaps.push_back(data / "pixmaps");
    }
    return IconLookup(std::move(bases), std::move(pixmaps), desktopIconTheme(desktop).value_or(""));
}

} // namespace

std::vector<DesktopApp> scanDesktopApps(const DesktopEnvironment& desktop,
                                        DesktopPrograms& programs) {
    const std::vector<DesktopFile> files = listDesktopFiles(desktop.applicationFolders());
    if (files.empty())
        return {};
    const IconLookup icons = iconLookupFor(desktop);
    // What the icon theme shows for a program without an icon of its own.
    const std::optional<std::string> genericIcon = iconFile("application-x-executable", icons);
    const std::vector<std::string> localeKeys = localeKeysFor(desktop.languageTag);
    const ProgramSearch search{desktop.programPath, desktop.home};
    const auto installed = [&](const std::string& program) {
        return findProgram(program, desktop.programPath).has_value();
    };

    std::vector<DesktopApp> apps;
    apps.reserve(files.size());
    for (const DesktopFile& file : files) {
        const std::string path = file.path.string();
        const auto stamp = stampOf(path);
        if (!stamp)
            continue;
        const auto content = readSmallRegularFile(file.path, kMaxDesktopEntryBytes);
        if (!content)
            continue;
        const auto entry = parseDesktopEntry(std::string_view(content->data(), content->size()));
        if (!entry || !isListedApplication(*entry, desktop.currentDesktops, installed))
            continue;
        // An Exec that does not split is a broken entry; no desktop would start it either.
        const auto arguments = splitExecLine(*entry->exec);
        const std::string& name = localizedName(*entry, localeKeys);
        if (!arguments || arguments->empty() || name.empty())
            continue;
        DesktopApp app;
        app.app.name = utf8Lossy(name);
        app.app.path = path;
        app.app.icon = iconFile(entry->icon, icons);
        if (!app.app.icon)
            app.app.icon = genericIcon;
        app.program = identifyProgram(*entry->exec, entry->workingFolder, search);
        app.app.recognisable = app.program && !launchesAnotherProgram(*app.program);
        programs.remember(path, *stamp, app.program);
        apps.push_back(std::move(app));
    }
    return apps;
}

} // namespace kelo
