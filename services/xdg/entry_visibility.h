#pragma once

#include "xdg/desktop_entry.h"

#include <functional>
#include <string>
#include <vector>

namespace kelo {

// Whether a program named by TryExec is installed.
using ProgramExists = std::function<bool(const std::string& program)>;

// Whether the entry is an application to list on the desktop `currentDesktops` names: of
// Type=Application, with an Exec, not NoDisplay or Hidden, not excluded by OnlyShowIn or
// NotShowIn, and with its TryExec program (when it names one) installed.
bool isListedApplication(const DesktopEntry& entry, const std::vector<std::string>& currentDesktops,
                         const ProgramExists& programExists);

} // namespace kelo
