#include "appearance/lxqt_menu_look.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kelo {
namespace {

TEST(LxqtMenuLook, TheUsersConfOverlaysTheSystemsKeyByKey) {
    LxqtSettings settings;
    overlayLxqtConf(settings, "[General]\ntheme=Clearlooks\nicon_theme=breeze\n\n"
                              "[Qt]\nfont=\"Sans,11,-1,5,50,0,0,0,0,0\"\nstyle=Fusion\n");
    overlayLxqtConf(settings, "[General]\r\ntheme = dark\r\n");
    EXPECT_EQ(settings, (LxqtSettings{"dark", "Sans,11,-1,5,50,0,0,0,0,0"}));
    // A key of another group is not the theme.
    overlayLxqtConf(settings, "[Palette]\ntheme=light\n[Qt]\nfont=\n");
    EXPECT_EQ(settings, (LxqtSettings{"dark", "Sans,11,-1,5,50,0,0,0,0,0"}));
}

TEST(LxqtMenuLook, KeepsOnlyMenuRulesWithTheirUrlsInTheThemeFolder) {
    const std::string qss = "/* Menus */\n"
                            "QMenu { background: #ffffff; border: 1px solid #1a1a1a; }\n"
                            "QMenu::right-arrow { image: url(arrow-right.svg); }\n"
                            "QMenu::indicator:checked { image: url( /checked.svg); }\n"
                            "QMenuBar { background: red; }\n"
                            "QMenu, #TaskBar QToolButton { color: red; }\n"
                            "#TaskBar QToolButton { margin-left: 1px; }\n"
                            "QMenu QToolButton { font: bold; }\n";
    EXPECT_EQ(
        menuRulesOf(qss, "/usr/share/lxqt/themes/Clearlooks"),
        "QMenu { background: #ffffff; border: 1px solid #1a1a1a; }\n"
        "QMenu::right-arrow { image: url(/usr/share/lxqt/themes/Clearlooks/arrow-right.svg); }\n"
        "QMenu::indicator:checked { image: url(/usr/share/lxqt/themes/Clearlooks//checked.svg); }\n"
        "QMenu QToolButton { font: bold; }\n");
    // An unclosed rule or comment ends the sheet; nothing half-read comes out.
    EXPECT_EQ(menuRulesOf("QMenu { color: red; }\nQMenu::item { padding: 2px;", "/t"),
              "QMenu { color: red; }\n");
    EXPECT_EQ(menuRulesOf("/* QMenu { color: red; }", "/t"), "");
}

TEST(LxqtMenuLook, FindsTheThemeInTheFirstDataFolderThatHasIt) {
    std::map<std::string, std::string> files{
        {"/etc/xdg/lxqt/lxqt.conf", "[General]\ntheme=Clearlooks\n[Qt]\nfont=\"Sans,11\"\n"},
        {"/home/p/.config/lxqt/lxqt.conf", "[General]\ntheme=Mine\n"},
        {"/home/p/.local/share/lxqt/themes/Mine/lxqt-panel.qss", "QMenu { color: #eee; }"},
        {"/usr/share/lxqt/themes/Mine/lxqt-panel.qss", "QMenu { color: #111; }"},
        {"/usr/share/lxqt/themes/Clearlooks/lxqt-panel.qss", "QMenu { color: #222; }"},
    };
    LxqtPlaces places{{"/etc/xdg/lxqt/lxqt.conf", "/home/p/.config/lxqt/lxqt.conf"},
                      {"/home/p/.local/share", "/usr/share"},
                      [&files](const std::string& path) -> std::optional<std::string> {
                          const auto file = files.find(path);
                          if (file == files.end())
                              return std::nullopt;
                          return file->second;
                      }};
    EXPECT_EQ(lxqtMenuLook(places), (LxqtMenuLook{"Sans,11", "QMenu { color: #eee; }\n"}));

    files.erase("/home/p/.local/share/lxqt/themes/Mine/lxqt-panel.qss");
    EXPECT_EQ(lxqtMenuLook(places).styleSheet, "QMenu { color: #111; }\n");

    // A theme that names a path reads nothing outside the themes' folders.
    files["/home/p/.config/lxqt/lxqt.conf"] = "[General]\ntheme=../../../etc\n";
    EXPECT_EQ(lxqtMenuLook(places), (LxqtMenuLook{"Sans,11", ""}));
    // No theme at all: the font alone.
    files.clear();
    EXPECT_EQ(lxqtMenuLook(places), LxqtMenuLook{});
}

TEST(LxqtMenuLook, TellsLxqtByTheCurrentDesktopList) {
    for (const char* desktop : {"LXQt", "lxqt", "X-Generic:LXQt"})
        EXPECT_TRUE(isLxqtDesktop(desktop)) << desktop;
    for (const char* desktop : {"", "XFCE", "LXDE", "LXQtX", "KDE:GNOME"})
        EXPECT_FALSE(isLxqtDesktop(desktop)) << desktop;
}

} // namespace
} // namespace kelo
