#include "web/desktop_web_address_opener.h"

#include "support/temp_folder.h"
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace kelo {
namespace {

namespace fs = std::filesystem;

// The desktop's opener `xdg-open`, alone in a folder for PATH, that only writes down each
// address it is started with, a line each.
class RecordingBrowser {
public:
    RecordingBrowser() {
        program_ = folder_.file("bin/xdg-open",
                                "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + log().string() + "\"\n");
        fs::permissions(program_, fs::perms::owner_all);
    }

    // The folder for PATH: it holds nothing but this opener.
    fs::path folder() const { return program_.parent_path(); }

    // The lines written so far, once `line` is among them; empty after ten seconds without it.
    std::string logOnceItHas(const std::string& line) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            const std::string text = test::readFile(log());
            if (text.find(line + "\n") != std::string::npos)
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return {};
    }

private:
    fs::path log() const { return folder_.path() / "opened.log"; }

    test::TempFolder folder_;
    fs::path program_;
};

// Addresses that do not parse strictly, or name no scheme, never reach the browser; the ones
// that do reach it unchanged. Each refused address is followed by a good one, so that a wrongly
// started browser would have written its line by the time the good one shows. One test: the
// desktop services keep the first browser they find for the rest of the process.
TEST(DesktopWebAddressOpener, StartsTheBrowserWithWellFormedAddressesOnly) {
    DesktopWebAddressOpener opener;
    // Nothing on PATH and no BROWSER: there is nothing to start, and opening just returns.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    ::unsetenv("BROWSER");
    ::unsetenv("DEFAULT_BROWSER");
    opener.open("https://kelo.app/lost");

    // An opener that turns up later is used from then on.
    RecordingBrowser browser;
    ::setenv("PATH", browser.folder().c_str(), 1);
    const char* const refused[] = {"", "not a web address", "kelo.app/help", "https://kelo.app/a b",
                                   "https://[kelo.app/"};
    std::string expected;
    int next = 0;
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        opener.open(address);
        const std::string good = "https://kelo.app/help?case=" + std::to_string(next++);
        opener.open(good);
        expected += good + "\n";
        EXPECT_EQ(browser.logOnceItHas(good), expected);
    }
    ::setenv("PATH", path.c_str(), 1);
}

} // namespace
} // namespace kelo

int main(int argc, char** argv) {
    // Qt's X11 platform hands addresses to the desktop's handler; the offscreen one does not.
    const kelo::testing::VirtualDisplay display;
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
