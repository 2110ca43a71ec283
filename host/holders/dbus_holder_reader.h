#pragma once

#include "holders/holder_list.h"

#include <QDBusConnection>

namespace kelo {

// Reads what the power services list as holding the computer awake: logind's inhibitors (system
// bus), the GNOME or MATE session manager's and the power manager's on the session bus (KDE's
// ListInhibitions, on org.freedesktop.PowerManagement.Inhibit where it has it and on Plasma 5's
// policy agent). Each call waits at most `waitMs` and starts no service; one that is missing,
// slow or answers something else leaves its part out. Callable from any thread; meant for one off
// the GUI thread.
class DBusHolderReader {
public:
    static constexpr int kWaitMs = 500;
    // The session manager names its inhibitors; the details of at most this many are asked for.
    static constexpr int kMaxSessionInhibitors = 200;

    DBusHolderReader(QDBusConnection systemBus, QDBusConnection sessionBus, int waitMs = kWaitMs);

    // At most about twice the wait: the session manager's inhibitors need a second round.
    ListedInhibitors read() const;

private:
    QDBusConnection systemBus_;
    QDBusConnection sessionBus_;
    int waitMs_;
};

} // namespace kelo
