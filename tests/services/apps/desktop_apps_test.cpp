#include "apps/desktop_apps.h"

#include "apps/installed_apps_service.h"
#include "simulated_running_applications.h"
#include "support/bundle_fixture.h"
#include "support/desktop_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::applicationEntry;
using test::DesktopFixture;

struct Row {
    std::optional<std::string> icon;
    std::string name;
    std::string path;
    friend bool operator==(const Row&, const Row&) = default;
    friend void PrintTo(const Row& r, std::ostream* os) {
        *os << "{" << r.icon.value_or("null") << ", " << r.name << ", " << r.path << "}";
    }
};

std::vector<Row> scan(const DesktopFixture& f) {
    DesktopPrograms programs;
    std::vector<Row> rows;
    for (const DesktopApp& app : scanDesktopApps(f.environment(), programs))
        rows.push_back({app.app.icon, app.app.name, app.app.path});
    return rows;
}

std::vector<std::string> names(const DesktopFixture& f) {
    std::vector<std::string> out;
    for (const Row& row : scan(f))
        out.push_back(row.name);
    return out;
}

TEST(DesktopApps, ListsOnlyTheEntriesTheDesktopWouldShow) {
    struct Case {
        const char* label;
        std::string more;
        std::vector<std::string> desktops;
        bool listed;
    };
    const Case cases[] = {
        {"a plain application", "", {}, true},
        {"a link", "Type=Link\n", {}, false},
        {"NoDisplay", "NoDisplay=true\n", {}, false},
        {"NoDisplay false", "NoDisplay=false\n", {}, true},
        {"Hidden", "Hidden=true\n", {}, false},
        {"OnlyShowIn this desktop", "OnlyShowIn=KDE;LXQt;\n", {"LXQt"}, true},
        {"OnlyShowIn another desktop", "OnlyShowIn=KDE;\n", {"LXQt"}, false},
        {"OnlyShowIn without a current desktop", "OnlyShowIn=KDE;\n", {}, false},
        {"OnlyShowIn one of several current desktops",
         "OnlyShowIn=GNOME;\n",
         {"ubuntu", "GNOME"},
         true},
        {"NotShowIn this desktop", "NotShowIn=GNOME;\n", {"ubuntu", "GNOME"}, false},
        {"NotShowIn another desktop", "NotShowIn=GNOME;\n", {"LXQt"}, true},
        {"TryExec found in PATH", "TryExec=tool\n", {}, true},
        {"TryExec found by path", "TryExec=BIN/tool\n", {}, true},
        {"TryExec not installed", "TryExec=not-installed\n", {}, false},
        {"TryExec not executable", "TryExec=BIN/data.txt\n", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DesktopFixture f;
        f.program("tool");
        test::writeFile(f.bin / "data.txt", "not a program");
        f.currentDesktops = c.desktops;
        std::string more = c.more;
        if (const auto at = more.find("BIN"); at != std::string::npos)
            more.replace(at, 3, f.bin.string());
        // Type comes after the one applicationEntry writes, so it is ignored: rewrite it.
        std::string content = applicationEntry("Tool", "tool %U", more);
        if (more.starts_with("Type="))
            content = "[Desktop Entry]\n" + more + "Name=Tool\nExec=tool\n";
        f.entry(f.system, "tool.desktop", content);
        EXPECT_EQ(names(f).size(), c.listed ? 1u : 0u);
    }
}

TEST(DesktopApps, AUserEntryHidesTheSystemOneWithTheSameId) {
    DesktopFixture f;
    f.program("tool");
    f.entry(f.system, "editor.desktop", applicationEntry("System Editor", "tool"));
    const fs::path user =
        f.entry(f.dataHome, "editor.desktop", applicationEntry("My Editor", "tool"));
    // Subfolders give IDs with "-": kde4/konsole.desktop is kde4-konsole.desktop.
    f.entry(f.system, "kde4/konsole.desktop", applicationEntry("Konsole (system)", "tool"));
    const fs::path userKonsole =
        f.entry(f.dataHome, "kde4-konsole.desktop", applicationEntry("Konsole (user)", "tool"));
    // A user entry that is Hidden removes the application, as "deleted" in a menu editor does.
    f.entry(f.system, "removed.desktop", applicationEntry("Removed", "tool"));
    f.entry(f.dataHome, "removed.desktop", applicationEntry("Removed", "tool", "Hidden=true\n"));
    const fs::path other = f.entry(f.system, "other.desktop", applicationEntry("Other", "tool"));

    const auto rows = scan(f);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{std::nullopt, "My Editor", user.string()}));
    EXPECT_EQ(rows[1], (Row{std::nullopt, "Konsole (user)", userKonsole.string()}));
    EXPECT_EQ(rows[2], (Row{std::nullopt, "Other", other.string()}));
}

TEST(DesktopApps, NamesAreInTheUsersLanguage) {
    DesktopFixture f;
    f.program("files");
    f.entry(f.system, "files.desktop",
            applicationEntry("Files", "files", "Name[de]=Dateien\nName[fr_FR]=Fichiers\n"));
    struct Case {
        const char* tag;
        const char* name;
    };
    for (const Case& c : {Case{"de-DE", "Dateien"}, Case{"fr-FR", "Fichiers"},
                          Case{"fr-BE", "Files"}, Case{"", "Files"}}) {
        SCOPED_TRACE(c.tag);
        f.languageTag = c.tag;
        EXPECT_EQ(names(f), std::vector<std::string>{c.name});
    }
}

TEST(DesktopApps, FindsIconsByThemeSizeAndFallback) {
    DesktopFixture f;
    f.program("tool");
    // The desktop's theme comes from GTK's settings; it inherits from "Base", then hicolor.
    test::writeFile(f.temp.folder("home/.config/gtk-3.0") / "settings.ini",
                    "[Settings]\ngtk-icon-theme-name = Fancy\n");
    f.theme(f.system, "Fancy",
            {"16x16/apps:16:Fixed", "48x48/apps:48:Fixed", "64x64/apps:64:Fixed",
             "scalable/apps:64:Scalable"},
            "Base");
    f.theme(f.system, "Base", {"32x32/apps:32:Fixed"});
    f.theme(f.system, "hicolor", {"48x48/apps:48:Threshold", "128x128/apps:128:Fixed"});
    const fs::path icons = f.system / "icons";
    const auto entry = [&](const std::string& id, const std::string& icon) {
        f.entry(f.system, id + ".desktop", applicationEntry(id, "tool", "Icon=" + icon + "\n"));
    };

    // Exact size before others, PNG before SVG.
    f.icon(f.system, "Fancy/16x16/apps/exact.png");
    f.icon(f.system, "Fancy/scalable/apps/exact.svg");
    f.icon(f.system, "Fancy/64x64/apps/exact.png");
    entry("a-exact", "exact");
    // The closest size when none matches, within the theme that has the icon.
    f.icon(f.system, "Fancy/16x16/apps/closest.png");
    f.icon(f.system, "Fancy/48x48/apps/closest.png");
    f.icon(f.system, "hicolor/48x48/apps/closest.png");
    entry("b-closest", "closest");
    // From the inherited theme, then hicolor.
    f.icon(f.system, "Base/32x32/apps/inherited.png");
    f.icon(f.system, "hicolor/128x128/apps/inherited.png");
    entry("c-inherited", "inherited");
    f.icon(f.system, "hicolor/128x128/apps/only-hicolor.png");
    entry("d-hicolor", "only-hicolor");
    // A user's own icons win over the system's in the same theme.
    const fs::path userIcon = f.icon(f.dataHome, "Fancy/64x64/apps/mine.png");
    f.icon(f.system, "Fancy/64x64/apps/mine.png");
    entry("e-user", "mine");
    // The pixmap folder last; an extension in the name is tolerated.
    const fs::path pixmap = f.system / "pixmaps/old.xpm";
    fs::create_directories(pixmap.parent_path());
    test::writeFile(pixmap, "/* XPM */");
    entry("f-pixmap", "old.png");
    // An absolute path is taken as it is.
    const fs::path absolute = f.temp.file("opt/app/icon.svg", "<svg/>");
    entry("g-absolute", absolute.string());
    entry("h-missing", "not-anywhere");

    std::vector<std::optional<std::string>> found;
    for (const Row& row : scan(f))
        found.push_back(row.icon);
    EXPECT_EQ(found, (std::vector<std::optional<std::string>>{
                         (icons / "Fancy/64x64/apps/exact.png").string(),
                         (icons / "Fancy/48x48/apps/closest.png").string(),
                         (icons / "Base/32x32/apps/inherited.png").string(),
                         (icons / "hicolor/128x128/apps/only-hicolor.png").string(),
                         userIcon.string(),
                         pixmap.string(),
                         absolute.string(),
                         std::nullopt,
                     }));
}

TEST(DesktopApps, AnEntryWithoutAnIconGetsTheThemesGenericApplicationIcon) {
    DesktopFixture f;
    f.program("tool");
    f.theme(f.system, "hicolor", {"48x48/apps:48:Fixed"});
    const fs::path generic = f.icon(f.system, "hicolor/48x48/apps/application-x-executable.png");
    const fs::path own = f.icon(f.system, "hicolor/48x48/apps/own.png");
    f.entry(f.system, "a.desktop", applicationEntry("A", "tool", "Icon=own\n"));
    f.entry(f.system, "b.desktop", applicationEntry("B", "tool", "Icon=not-anywhere\n"));
    f.entry(f.system, "c.desktop", applicationEntry("C", "tool", ""));
    std::vector<std::optional<std::string>> found;
    for (const Row& row : scan(f))
        found.push_back(row.icon);
    EXPECT_EQ(found, (std::vector<std::optional<std::string>>{own.string(), generic.string(),
                                                              generic.string()}));
}

TEST(DesktopApps, SaysWhichEntriesCannotBeToldRunning) {
    DesktopFixture f;
    f.program("tool");
    const auto script = [&](const std::string& name, const std::string& text) {
        const fs::path file = f.bin / name;
        test::writeFile(file, text);
        fs::permissions(file, fs::perms::owner_all);
    };
    script("uxterm", "#!/bin/sh\nexec xterm -class UXTerm \"$@\"\n");
    script("own-launcher", "#!/bin/sh\nexec /usr/lib/own-launcher/own-launcher\n");
    f.entry(f.system, "a.desktop", applicationEntry("A", "tool", ""));
    f.entry(f.system, "b.desktop", applicationEntry("B", "uxterm", ""));
    f.entry(f.system, "c.desktop", applicationEntry("C", "own-launcher", ""));
    f.entry(f.system, "d.desktop", applicationEntry("D", "python3 -c \"print()\"", ""));
    DesktopPrograms programs;
    std::vector<std::pair<std::string, bool>> found;
    for (const DesktopApp& app : scanDesktopApps(f.environment(), programs))
        found.emplace_back(app.app.name, app.app.recognisable);
    EXPECT_EQ(found, (std::vector<std::pair<std::string, bool>>{
                         {"A", true}, {"B", false}, {"C", true}, {"D", false}}));
}

TEST(DesktopApps, LearnsTheIconThemeOfTheDesktop) {
    struct Case {
        const char* desktop;
        const char* file;
        const char* content;
        const char* theme;
    };
    const Case cases[] = {
        {"KDE", "kdeglobals", "[Icons]\nTheme=Papirus\n", "Papirus"},
        {"KDE", "nothing", "", "breeze"},
        {"LXQt", "lxqt/lxqt.conf", "[General]\nicon_theme=Papirus-Dark\n", "Papirus-Dark"},
        // LXQt's defaults lie in its data folder.
        {"LXQt", "../../usr/share/lxqt/lxqt.conf", "[General]\nicon_theme=breeze\n", "breeze"},
        {"XFCE", "xfce4/xfconf/xfce-perchannel-xml/xsettings.xml",
         "<channel name=\"xsettings\"><property name=\"Net\" type=\"empty\">"
         "<property name=\"IconThemeName\" type=\"string\" value=\"elementary\"/>",
         "elementary"},
        {"GNOME", "gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=\"Yaru\"\n", "Yaru"},
        {"GNOME", "nothing", "", "Adwaita"},
        {"LXQt", "lxqt/lxqt.conf", "[General]\nicon_theme=../../etc\n", "hicolor"},
        {"", "nothing", "", "hicolor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.file);
        DesktopFixture f;
        f.currentDesktops = {c.desktop};
        f.temp.file(fs::path("home/.config") / c.file, c.content);
        f.program("tool");
        f.theme(f.system, c.theme, {"apps:64:Fixed"});
        const fs::path icon = f.icon(f.system, std::string(c.theme) + "/apps/tool.png");
        if (std::string(c.theme) != "hicolor") {
            f.theme(f.system, "hicolor", {"apps:64:Fixed"});
            f.icon(f.system, "hicolor/apps/tool.png");
        }
        f.entry(f.system, "tool.desktop", applicationEntry("Tool", "tool", "Icon=tool\n"));
        const auto rows = scan(f);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].icon, icon.string());
    }
}

TEST(DesktopApps, SkipsBadEntriesAndIconsWithoutHangingOrReadingOutside) {
    DesktopFixture f;
    f.program("tool");
    const fs::path apps = f.system / "applications";
    fs::create_directories(apps);
    f.theme(f.system, "hicolor", {"apps:64:Fixed", "../../../..:64:Fixed"});
    // A theme folder outside the theme is not looked in.
    test::writeFile(f.temp.path() / "secret.png", "outside");
    const fs::path good =
        f.entry(f.system, "good.desktop", applicationEntry("Good", "tool", "Icon=secret\n"));
    // Too large to be an entry.
    f.entry(f.system, "huge.desktop",
            applicationEntry("Huge", "tool", std::string(600 * 1024, '#') + "\n"));
    f.entry(f.system, "no-exec.desktop", "[Desktop Entry]\nType=Application\nName=No Exec\n");
    f.entry(f.system, "empty-exec.desktop", applicationEntry("Empty Exec", "%F"));
    f.entry(f.system, "quotes.desktop", applicationEntry("Quotes", "\"tool --x"));
    f.entry(f.system, "no-name.desktop", "[Desktop Entry]\nType=Application\nExec=tool\n");
    f.entry(f.system, "binary.desktop",
            std::string("\x7F"
                        "ELF\0\0\0[Desktop",
                        13));
    fs::create_symlink("loop-b.desktop", apps / "loop-a.desktop");
    fs::create_symlink("loop-a.desktop", apps / "loop-b.desktop");
    ASSERT_EQ(::mkfifo((apps / "fifo.desktop").c_str(), 0600), 0);
    fs::create_directories(apps / "folder.desktop");
    fs::create_directory_symlink(apps, apps / "again");
    // Names that are not UTF-8 are replaced, not dropped.
    const fs::path latin1 =
        f.entry(f.system, "latin1.desktop",
                applicationEntry("Caf\xE9", "tool", "Icon=../../../../etc/passwd\n"));
    // An icon name with a folder is no icon name, even when the file exists there.
    f.icon(f.system, "hicolor/apps/../escaped.png");
    const fs::path traversal =
        f.entry(f.system, "traversal.desktop",
                applicationEntry("Traversal", "tool", "Icon=apps/../escaped\n"));
    // A 1 GB icon (sparse, so it costs no disk) is refused before anything reads it.
    const fs::path bigIcon = f.temp.path() / "big.png";
    const int fd = ::open(bigIcon.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    const fs::path big =
        f.entry(f.system, "big.desktop",
                applicationEntry("Big", "tool", "Icon=" + bigIcon.string() + "\n"));
    const fs::path fifoIcon = f.temp.path() / "fifo.png";
    ASSERT_EQ(::mkfifo(fifoIcon.c_str(), 0600), 0);
    const fs::path fifo =
        f.entry(f.system, "fifo-icon.desktop",
                applicationEntry("Fifo Icon", "tool", "Icon=" + fifoIcon.string() + "\n"));

    const auto rows = scan(f);
    EXPECT_EQ(rows, (std::vector<Row>{
                        {std::nullopt, "Big", big.string()},
                        {std::nullopt, "Fifo Icon", fifo.string()},
                        {std::nullopt, "Good", good.string()},
                        {std::nullopt, "Caf\xEF\xBF\xBD", latin1.string()},
                        {std::nullopt, "Traversal", traversal.string()},
                    }));
}

TEST(DesktopApps, AreListedBesideBundlesAndMarkedRunningByTheSameQuery) {
    DesktopFixture f;
    const fs::path bundles = f.temp.folder("Applications");
    test::makeBundle(bundles, "Zed.app");
    const fs::path tool = f.program("tool");
    f.entry(f.system, "tool.desktop", applicationEntry("Tool", "tool"));
    f.entry(f.system, "idle.desktop", applicationEntry("Idle", f.program("idle").string()));
    SimulatedRunningApplications running;
    running.setProcesses({{tool.string(), {"tool"}, "/", std::nullopt}});
    ManualClock clock;
    InstalledAppsService service([&] { return std::vector<fs::path>{bundles}; }, running, clock,
                                 [&] { return std::optional(f.environment()); });
    std::vector<std::string> rows;
    for (const InstalledApp& app : service.installedAndRunning())
        rows.push_back(app.name + (app.running ? " (running)" : ""));
    EXPECT_EQ(rows, (std::vector<std::string>{"Tool (running)", "Idle", "Zed"}));
    EXPECT_EQ(running.queries(), 1);
}

} // namespace
} // namespace kelo
