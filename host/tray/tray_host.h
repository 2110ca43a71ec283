#pragma once

#include <QDBusConnection>

namespace kelo {

// Whether the desktop offers somewhere to put a tray icon right now: a StatusNotifierWatcher
// with a registered host on the session bus, or an X11 system tray (XEmbed).
bool statusNotifierHostPresent(const QDBusConnection& sessionBus);
bool x11SystemTrayPresent();

inline constexpr const char* kStatusNotifierWatcher = "org.kde.StatusNotifierWatcher";

} // namespace kelo
