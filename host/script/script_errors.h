#pragma once

#include <QJSValue>
#include <QString>
#include <QStringList>

#include <functional>

namespace kelo {

class ScriptWatchdog;

// Where the controller's script errors go: one line each, without a trailing newline.
using ScriptErrorReport = std::function<void(const QString& line)>;

// Writes the line to stderr as "kelo: <line>".
void reportScriptErrorToStderr(const QString& line);

// "file:line: Name: message" for what a script threw. Error objects carry their own place;
// for other thrown values the place comes from the stack trace QJSEngine::evaluate fills, when
// there is one.
QString describeThrown(const QJSValue& thrown, const QStringList& stackTrace = {});

// What a report says of a script the watchdog stopped.
QString stoppedReport(const ScriptWatchdog& watchdog);

} // namespace kelo
