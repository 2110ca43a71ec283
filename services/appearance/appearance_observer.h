#pragma once

#include "desktop_color_scheme.h"
#include "event_sink.h"
#include "theme_handler.h"
#include "wall_clock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QDBusPendingCallWatcher;

namespace kelo {

// Watches the application palette, the desktop's light/dark preference and the locale for the
// life of the process, and tells the UI: theme-changed with fresh ThemeColors, locale-changed
// with the preferred language tag (or null). The light/dark preference is the portal's where it
// states one, else the GTK theme's (given by its watcher). Lives on the main thread.
class AppearanceObserver final : public QObject {
    Q_OBJECT
public:
    struct Seams {
        WallClock clock = systemWallClockMs;
        std::function<std::optional<std::string>()> preferredLanguage;
        // The bus with the desktop portal; a disconnected one skips the portal.
        QDBusConnection portalBus = QDBusConnection::sessionBus();
    };

    explicit AppearanceObserver(EventSink& sink, QObject* parent = nullptr);
    AppearanceObserver(EventSink& sink, Seams seams, QObject* parent = nullptr);

    // What the desktop's GTK theme says now.
    void setGtkThemeScheme(ColorScheme scheme);

signals:
    // The desktop's light/dark preference changed; desktopColorScheme() tells the new one.
    void desktopSchemeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onPortalSettingChanged(const QDBusMessage& message);

private:
    void watchPortal();
    void readPortalScheme(const QString& method);
    void onPortalRead(QDBusPendingCallWatcher* call, const QString& method);
    void applyPortalScheme(ColorScheme scheme);
    void applyDesktopScheme();
    void emitLocale();

    EventSink& sink_;
    Seams seams_;
    ThemeHandler theme_;
    ColorScheme portal_ = ColorScheme::NoPreference;
    ColorScheme gtkTheme_ = ColorScheme::NoPreference;
};

} // namespace kelo
