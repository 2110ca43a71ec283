#pragma once

#include "appearance/desktop_color_scheme.h"
#include "appearance/gtk_theme.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QDBusVariant;

namespace kelo {

class WatchedFiles;

// Follows the desktop's GTK theme for its light/dark: GTK_THEME when set (fixed for the
// process), else on XFCE its settings daemon's xsettings channel (/Net/ThemeName and
// /Gtk/ApplicationPreferDarkTheme, over D-Bus from xfconfd), else GTK's own settings.ini, which
// LXQt and others write. Each change of the resulting scheme is announced once. Main thread.
class GtkThemeWatch final : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::optional<QString> gtkThemeVariable; // GTK_THEME, when set
        bool xfce = false;                       // XDG_CURRENT_DESKTOP names XFCE
        QString settingsIni;                     // the settings.ini to follow
        QDBusConnection sessionBus = QDBusConnection::sessionBus();
    };
    // The sources of this process's environment.
    static Sources fromEnvironment();

    explicit GtkThemeWatch(Sources sources, QObject* parent = nullptr);
    ~GtkThemeWatch() override;

    ColorScheme scheme() const { return scheme_; }

signals:
    void schemeChanged(ColorScheme scheme);

private slots:
    void onXfconfChanged(const QString& channel, const QString& property,
                         const QDBusVariant& value);

private:
    void readXfconf();
    void readSettingsIni();
    void apply(const GtkThemeSettings& settings);

    Sources sources_;
    std::unique_ptr<WatchedFiles> files_;
    GtkThemeSettings xfconf_;
    ColorScheme scheme_ = ColorScheme::NoPreference;
};

} // namespace kelo
