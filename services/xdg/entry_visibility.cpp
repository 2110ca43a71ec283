/*
 * Decides whether an application is listed, by a row of checks that each can only rule it out.
 */
#include "xdg/entry_visibility.h"

#include <algorithm>

namespace kelo {

namespace {

bool anyIn(const std::vector<std::string>& desktops, const std::vector<std::string>& list) {
    return std::any_of(desktops.begin(), desktops.end(), [&](const std::string& desktop) {
        return std::find(list.begin(), list.end(), desktop) != list.end();
    });
}

} // namespace

bool isListedApplication(const DesktopEntry& entry, const std::vector<std::string>& currentDesktops,
                         const ProgramExists& programExists) {
    if (entry.type != "Application" || entry.noDisplay || entry.hidden)
        return false;
    if (!entry.exec || entry.exec->empty())
        return false;
    // With no current desktop, an entry that has OnlyShowIn is not listed.
    if (!entry.onlyShowIn.empty() && !anyIn(currentDesktops, entry.onlyShowIn))
        return false;
    // A desktop named in both lists is excluded.
    if (anyIn(currentDesktops, entry.notShowIn))
        return false;
    // The caller's function runs last, only for entries that passed everything else.
    if (entry.tryExec && !entry.tryExec->empty() && !programExists(*entry.tryExec))
        return false;
    return true;
}

} // namespace kelo
