#include "xdg/desktop_entry.h"
#include "xdg/key_file.h"
#include "xdg/locale_keys.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

using Strings = std::vector<std::string>;

TEST(DesktopEntry, ReadsTheDesktopEntryGroupWithEscapesAndLists) {
    const auto entry = parseDesktopEntry("# Written by hand\r\n"
                                         "[Desktop Entry]\r\n"
                                         "Type = Application\r\n"
                                         "Name=Text\\sEditor\\\\ \r\n"
                                         "Name[de]=Texteditor\n"
                                         "Exec=editor --title=\"A\\\\sB\" %F\n"
                                         "TryExec=editor\n"
                                         "Path=/srv\n"
                                         "Icon=accessories-text-editor\n"
                                         "NoDisplay=false\n"
                                         "Hidden=True\n"
                                         "OnlyShowIn=GNOME;X\\;Y;;KDE\n"
                                         "NotShowIn=LXQt\n"
                                         "Name=Second Name Is Ignored\n"
                                         "no equals sign here\n"
                                         "[Desktop Action new]\n"
                                         "Exec=not-this\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "Application");
    // A value keeps its trailing blanks.
    EXPECT_EQ(entry->name, "Text Editor\\ ");
    EXPECT_EQ(entry->exec, "editor --title=\"A\\sB\" %F");
    EXPECT_EQ(entry->tryExec, "editor");
    EXPECT_EQ(entry->workingFolder, "/srv");
    EXPECT_EQ(entry->icon, "accessories-text-editor");
    EXPECT_FALSE(entry->noDisplay);
    EXPECT_FALSE(entry->hidden) << "only exactly \"true\" is true";
    EXPECT_EQ(entry->onlyShowIn, (Strings{"GNOME", "X;Y", "KDE"}));
    EXPECT_EQ(entry->notShowIn, Strings{"LXQt"});
}

TEST(DesktopEntry, IsNothingWithoutItsGroup) {
    EXPECT_FALSE(parseDesktopEntry(""));
    EXPECT_FALSE(parseDesktopEntry("Type=Application\nName=Loose\n"));
    EXPECT_FALSE(parseDesktopEntry("[KDE Desktop Entry]\nName=Old\n"));
    EXPECT_FALSE(parseDesktopEntry("[Desktop Entry\nName=Broken header\n"));
    // The first group of a name counts; a second one adds nothing.
    const auto twice =
        parseDesktopEntry("[Desktop Entry]\nName=First\n[Desktop Entry]\nName=Second\nExec=x\n");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->name, "First");
    EXPECT_FALSE(twice->exec);
}

TEST(DesktopEntry, LocaleKeysFollowTheDesktopEntryMatchingOrder) {
    struct Case {
        const char* tag;
        Strings keys;
    };
    const Case cases[] = {
        {"de-DE", {"de_DE", "de"}},
        {"de", {"de"}},
        {"fr-CA", {"fr_CA", "fr"}},
        {"sr-Latn-RS", {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
        {"pt_BR", {"pt_BR", "pt"}},
        {"es-419", {"es_419", "es"}},
        {"zh-Hans-CN", {"zh_CN", "zh"}},
        {"EN-us", {"en_US", "en"}},
        {"", {}},
        {"x", {}},
        {"1234", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(localeKeysFor(c.tag), c.keys);
    }
}

TEST(DesktopEntry, NamesFallBackFromTheFullLocaleToTheLanguageToTheDefault) {
    const auto entry = parseDesktopEntry("[Desktop Entry]\n"
                                         "Name=Files\n"
                                         "Name[de]=Dateien\n"
                                         "Name[de_AT]=Dateien (AT)\n"
                                         "Name[sr]=Датотеке\n"
                                         "Name[sr@latin]=Datoteke\n"
                                         "Name[fr.UTF-8]=Fichiers\n"
                                         "Name[it]=\n");
    ASSERT_TRUE(entry);
    struct Case {
        const char* tag;
        const char* name;
    };
    const Case cases[] = {
        {"de-DE", "Dateien"},       {"de-AT", "Dateien (AT)"}, {"de", "Dateien"},
        {"sr-Latn-RS", "Datoteke"}, {"sr-RS", "Датотеке"},     {"fr-FR", "Fichiers"},
        {"it-IT", "Files"},         {"ja-JP", "Files"},        {"", "Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(localizedName(*entry, localeKeysFor(c.tag)), c.name);
    }
}

TEST(KeyFile, UnescapesStringsAndSplitsLists) {
    EXPECT_EQ(unescapeValue("a\\sb\\nc\\td\\re\\\\f\\;g\\"), "a b\nc\td\re\\f\\;g\\");
    EXPECT_EQ(splitListValue("a;b\\;c;;d\\\\;"), (Strings{"a", "b;c", "d\\"}));
    EXPECT_EQ(splitListValue(""), Strings{});
    EXPECT_TRUE(isTrue("true"));
    EXPECT_FALSE(isTrue("1"));
    EXPECT_FALSE(isTrue(std::nullopt));
}

} // namespace
} // namespace kelo
