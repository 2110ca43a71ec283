#pragma once

#include "desktop_color_scheme.h"
#include "gtk_theme.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusVariant;
class QFileSystemWatcher;

namespace kelo {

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
    QFileSystemWatcher* files_ = nullptr;
    GtkThemeSettings xfconf_;
    ColorScheme scheme_ = ColorScheme::NoPreference;
};

} // namespace kelo
