#pragma once

#include "apps/desktop_programs.h"
#include "apps/installed_app.h"
#include "xdg/desktop_environment.h"
#include "xdg/program_identity.h"

#include <optional>
#include <vector>

namespace kelo {

// An application of a desktop entry, with what tells that it runs when that can be told.
struct DesktopApp {
    InstalledApp app;
    std::optional<ProgramIdentity> program;
};

// The applications the desktop's entries list, in listing order, not yet marked running:
// `path` is the entry file, `name` its name in the desktop's language, `icon` the icon file
// the icon theme gives. Entries that cannot be read or parsed, or that are not listed on this
// desktop, are left out. Each entry's program goes to `programs` for later running checks.
std::vector<DesktopApp> scanDesktopApps(const DesktopEnvironment& desktop,
                                        DesktopPrograms& programs);

} // namespace kelo
