#pragma once

#include "xdg/desktop_environment.h"

#include <optional>
#include <string>

namespace kelo {

// The icon theme the user's desktop shows, where its settings can be read: KDE Plasma's
// kdeglobals, LXQt's lxqt.conf (or its defaults), Xfce's xsettings.xml, else GTK's
// settings.ini; GNOME keeps its
// choice in a binary database, so there its default, Adwaita, stands in. Nullopt when nothing
// names a theme.
std::optional<std::string> desktopIconTheme(const DesktopEnvironment& desktop);

} // namespace kelo
