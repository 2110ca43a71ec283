#include "linux/desktop_web_address_opener.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

namespace kelo {
namespace {

TEST(DesktopWebAddressOpener, ReturnsWhenNoBrowserCanBeFound) {
    // Nothing on PATH and no BROWSER: the desktop handler has nothing to start.
    ::setenv("PATH", "/nonexistent", 1);
    ::unsetenv("BROWSER");
    ::unsetenv("DEFAULT_BROWSER");
    DesktopWebAddressOpener opener;
    opener.open("https://kelo.app");
    opener.open("not a web address");
    opener.open("");
    SUCCEED();
}

} // namespace
} // namespace kelo

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
