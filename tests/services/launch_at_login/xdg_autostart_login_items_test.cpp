#include "launch_at_login/xdg_autostart_login_items.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(DesktopEntryExec, QuotesAndEscapesThePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/kelo", R"("/usr/bin/kelo")"},
        {"/opt/My Apps/kelo", R"("/opt/My Apps/kelo")"},
        {"/opt/100%/kelo", R"("/opt/100%%/kelo")"},
        {"/opt/a\"b/kelo", R"("/opt/a\\"b/kelo")"},
        {"/opt/$HOME/`x`/kelo", R"("/opt/\\$HOME/\\`x\\`/kelo")"},
        {"/opt/back\\slash/kelo", R"("/opt/back\\\\slash/kelo")"},
        {"/opt/line\nbreak/kelo", ""},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(desktopEntryExec(path).toStdString(), exec) << path;
}

TEST(XdgAutostartLoginItems, RegistersChecksAndUnregisters) {
    QTemporaryDir home;
    const QString folder = home.filePath("config/autostart");
    XdgAutostartLoginItems items(folder, "app.kelo.Kelo", "Kelo", "/opt/Kelo Apps/kelo");
    EXPECT_EQ(std::get<bool>(items.isRegistered()), false);
    ASSERT_TRUE(std::holds_alternative<LoginItems::Done>(items.registerItem()));
    EXPECT_EQ(std::get<bool>(items.isRegistered()), true);

    QFile entry(folder + "/app.kelo.Kelo.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Kelo Apps/kelo\"\n"));

    ASSERT_TRUE(std::holds_alternative<LoginItems::Done>(items.unregisterItem()));
    EXPECT_EQ(std::get<bool>(items.isRegistered()), false);
    // Unregistering what is not there is not an error here: the goal is already met.
    EXPECT_TRUE(std::holds_alternative<LoginItems::Done>(items.unregisterItem()));
}

TEST(XdgAutostartLoginItems, AnEntrySwitchedOffCountsAsNotRegistered) {
    QTemporaryDir home;
    XdgAutostartLoginItems items(home.path(), "app.kelo.Kelo", "Kelo", "/usr/bin/kelo");
    QFile entry(items.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nExec=kelo\nHidden=true\n");
    entry.close();
    EXPECT_EQ(std::get<bool>(items.isRegistered()), false);
    ASSERT_TRUE(std::holds_alternative<LoginItems::Done>(items.registerItem()));
    EXPECT_EQ(std::get<bool>(items.isRegistered()), true);
}

} // namespace
} // namespace kelo
