#include "awake/awake_means.h"

namespace kelo {

std::vector<AwakeMeans> awakeMeansFor(AssertionType type, const DesktopFacts& facts) {
    std::vector<AwakeMeans> means;
    if (type == AssertionType::PreventUserIdleSystemSleep) {
        // A user's own block lock does not stop that user's own power manager from suspending
        // through logind, so the lock only counts for desktops that read it.
        means.push_back(AwakeMeans::LogindSleep);
        if (facts.powerManager)
            means.push_back(AwakeMeans::PowerManager);
        if (facts.sessionManager)
            means.push_back(AwakeMeans::SessionManager);
        // Without an inhibit service, an idle watcher (LXQt's) only sees the X idle time.
        if (facts.x11 && !facts.powerManager && !facts.sessionManager)
            means.push_back(AwakeMeans::XIdleReset);
        if (facts.portal)
            means.push_back(AwakeMeans::Portal);
        return means;
    }
    means.push_back(AwakeMeans::LogindIdle);
    if (facts.waylandIdleInhibit)
        means.push_back(AwakeMeans::WaylandIdleInhibit);
    if (facts.sessionManager)
        means.push_back(AwakeMeans::SessionManager);
    if (facts.screenSaver)
        means.push_back(AwakeMeans::ScreenSaver);
    // xscreensaver runs its own timer and ignores the server's suspension; with its D-Bus
    // helper it listens to ScreenSaver instead.
    if (facts.x11 && facts.xscreensaver && !facts.screenSaver)
        means.push_back(AwakeMeans::XScreenSaverDeactivate);
    if (facts.x11 && !facts.screenSaver)
        means.push_back(AwakeMeans::XSaverSuspend);
    if (facts.portal)
        means.push_back(AwakeMeans::Portal);
    return means;
}

bool keepsDisplayOn(AwakeMeans means, bool x11) {
    switch (means) {
    case AwakeMeans::LogindIdle:
        return !x11;
    case AwakeMeans::SessionManager:
    case AwakeMeans::ScreenSaver:
    case AwakeMeans::XScreenSaverDeactivate:
    case AwakeMeans::XSaverSuspend:
    case AwakeMeans::WaylandIdleInhibit:
    case AwakeMeans::Portal:
        return true;
    case AwakeMeans::LogindSleep:
    case AwakeMeans::PowerManager:
    case AwakeMeans::XIdleReset:
        return false;
    }
    return false;
}

std::string awakeMeansName(AwakeMeans means) {
    switch (means) {
    case AwakeMeans::LogindSleep:
    case AwakeMeans::LogindIdle:
        return "logind";
    case AwakeMeans::PowerManager:
        return "power manager";
    case AwakeMeans::SessionManager:
        return "session manager";
    case AwakeMeans::ScreenSaver:
        return "screen saver";
    case AwakeMeans::XScreenSaverDeactivate:
        return "xscreensaver";
    case AwakeMeans::XSaverSuspend:
        return "X screen saver";
    case AwakeMeans::XIdleReset:
        return "X idle time";
    case AwakeMeans::WaylandIdleInhibit:
        return "Wayland idle inhibitor";
    case AwakeMeans::Portal:
        return "desktop portal";
    }
    return "";
}

} // namespace kelo
