#include "appearance/lxqt_menu_look_watch.h"

#include "wait_for.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace kelo {
namespace {

// Written as LXQt's settings are: a new file put in the old one's place.
void replace(const QString& path, const QByteArray& text) {
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.commit());
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LxqtMenuLookWatch, FollowsTheThemeChosenWhileRunning) {
    QTemporaryDir root;
    const QDir dir(root.path());
    dir.mkpath("data/lxqt/themes/dark");
    replace(dir.filePath("data/lxqt/themes/dark/lxqt-panel.qss"), "QMenu { color: #eee; }\n");
    const QString conf = dir.filePath("config/lxqt/lxqt.conf");
    LxqtPlaces places{{conf.toStdString()}, {dir.filePath("data").toStdString()}, readFile};

    // No lxqt.conf yet, nor its folder's folder: the look is Qt's own.
    LxqtMenuLookWatch watch(places);
    EXPECT_EQ(watch.look(), LxqtMenuLook{});
    int changes = 0;
    QObject::connect(&watch, &LxqtMenuLookWatch::lookChanged, [&changes] { ++changes; });

    dir.mkpath("config/lxqt");
    replace(conf, "[General]\ntheme=dark\n");
    ASSERT_TRUE(waitFor([&] { return watch.look().styleSheet == "QMenu { color: #eee; }\n"; }));
    replace(conf, "[General]\ntheme=dark\n[Qt]\nfont=\"Sans,12\"\n");
    ASSERT_TRUE(waitFor([&] { return watch.look().font == "Sans,12"; }));
    QFile::remove(conf);
    ASSERT_TRUE(waitFor([&] { return watch.look() == LxqtMenuLook{}; }));
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace kelo
