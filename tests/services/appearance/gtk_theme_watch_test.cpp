#include "appearance/gtk_theme_watch.h"

#include "wait_for.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kelo {
namespace {

void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

GtkThemeWatch::Sources settingsIniOnly(const QString& path) {
    GtkThemeWatch::Sources sources;
    sources.settingsIni = path;
    sources.sessionBus = QDBusConnection(QString());
    return sources;
}

TEST(GtkThemeWatch, FollowsSettingsIniWhenItIsMadeChangedAndRemoved) {
    // Nothing is made in the person's folders; the watch waits for the file to appear.
    QTemporaryDir home;
    const QString ini = home.filePath("gtk-3.0/settings.ini");
    GtkThemeWatch watch(settingsIniOnly(ini));
    std::vector<ColorScheme> seen;
    QObject::connect(&watch, &GtkThemeWatch::schemeChanged,
                     [&seen](ColorScheme scheme) { seen.push_back(scheme); });
    EXPECT_EQ(watch.scheme(), ColorScheme::NoPreference);

    // The folder is made with the file, as by a settings program run for the first time.
    QDir(home.path()).mkpath("gtk-3.0");
    write(ini, "[Settings]\ngtk-theme-name=Adwaita-dark\n");
    ASSERT_TRUE(waitFor([&] { return watch.scheme() == ColorScheme::Dark; }));
    write(ini, "[Settings]\ngtk-theme-name=Adwaita\n");
    ASSERT_TRUE(waitFor([&] { return watch.scheme() == ColorScheme::NoPreference; }));
    write(ini, "[Settings]\ngtk-application-prefer-dark-theme=true\n");
    ASSERT_TRUE(waitFor([&] { return watch.scheme() == ColorScheme::Dark; }));
    QFile::remove(ini);
    ASSERT_TRUE(waitFor([&] { return watch.scheme() == ColorScheme::NoPreference; }));
    EXPECT_EQ(seen, (std::vector<ColorScheme>{ColorScheme::Dark, ColorScheme::NoPreference,
                                              ColorScheme::Dark, ColorScheme::NoPreference}));
}

TEST(GtkThemeWatch, FollowsSettingsIniWhoseConfigFolderIsMadeLater) {
    // A new account's first session: not even ~/.config exists yet.
    QTemporaryDir home;
    const QString ini = home.filePath(".config/gtk-3.0/settings.ini");
    GtkThemeWatch watch(settingsIniOnly(ini));
    QDir(home.path()).mkpath(".config/gtk-3.0");
    write(ini, "[Settings]\ngtk-theme-name=Adwaita-dark\n");
    EXPECT_TRUE(waitFor([&] { return watch.scheme() == ColorScheme::Dark; }));
}

TEST(GtkThemeWatch, GtkThemeVariableOverridesTheSettingsFile) {
    QTemporaryDir home;
    const QString ini = home.filePath("gtk-3.0/settings.ini");
    QDir().mkpath(home.filePath("gtk-3.0"));
    write(ini, "[Settings]\ngtk-theme-name=Adwaita\n");
    GtkThemeWatch::Sources sources = settingsIniOnly(ini);
    sources.gtkThemeVariable = QStringLiteral("Adwaita:dark");
    const GtkThemeWatch watch(sources);
    EXPECT_EQ(watch.scheme(), ColorScheme::Dark);
}

} // namespace
} // namespace kelo
