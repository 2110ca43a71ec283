#pragma once

#include "script/script_errors.h"
#include "script/script_watchdog.h"

#include <QJSValue>
#include <QString>

class QJSEngine;

namespace kelo {

// Calls the script's functions from the event loop (timers, host answers, host events). What a
// function throws is reported and goes no further, so one failing callback leaves the next
// ones running; one that runs past the watchdog's limit is stopped and reported.
class ScriptCallbacks {
public:
    ScriptCallbacks(QJSEngine& engine, ScriptWatchdog& watchdog, ScriptErrorReport report);

    // `where` names the callback in the report, e.g. "a setTimeout callback".
    void invoke(const QJSValue& function, const QJSValueList& arguments, const QString& where);
    // The same, with the arguments as a script array.
    void invoke(const QJSValue& function, const QJSValue& argumentArray, const QString& where);

private:
    QJSEngine& engine_;
    ScriptWatchdog& watchdog_;
    ScriptErrorReport report_;
    QJSValue guardedApply_;
};

} // namespace kelo
