/*
 * Builds the one-line texts that report a script's failure, and offers stderr as a place to send
 * them. An Error object supplies its own place; for other thrown values the place is cut out of
 * the first stack frame, if a trace was passed.
 */
#include "script/script_errors.h"

#include "script/script_watchdog.h"

#include <cstdio>

namespace kelo {

namespace {
// QJSEngine keeps a script's name as a URL; a plain file name reads better in a report.
QString shownFileName(QString name) {
    if (name.startsWith(QLatin1String("file:")))
        name.remove(0, 5);
    return name;
}

// A frame of QJSEngine's stack trace reads "function:line:column:file".
QString placeOfFrame(const QString& frame) {
    const QStringList parts = frame.split(QLatin1Char(':'));
    if (parts.size() < 4)
        return {};
    // The file may itself hold colons, so it is everything from the fourth field on:
    // "f:12:5:file:controller.js" gives "file:controller.js", and the result is
    // "controller.js:12".
    const QString file = frame.section(QLatin1Char(':'), 3);
    return shownFileName(file) + QLatin1Char(':') + parts[1];
}
} // namespace

void reportScriptErrorToStderr(const QString& line) {
    std::fprintf(stderr, "kelo: %s\n", line.toLocal8Bit().constData());
}

QString describeThrown(const QJSValue& thrown, const QStringList& stackTrace) {
    if (thrown.isError()) {
        const QString file = shownFileName(thrown.property(QStringLiteral("fileName")).toString());
        const QJSValue line = thrown.property(QStringLiteral("lineNumber"));
        if (!file.isEmpty() && line.isNumber())
            return file + QLatin1Char(':') + QString::number(line.toInt()) + QStringLiteral(": ") +
                   thrown.toString();
        return thrown.toString();
    }
    const QString text = QStringLiteral("uncaught exception: ") + thrown.toString();
    // ScriptCallbacks passes no trace, so a plain string thrown in a callback is reported without
    // a place.
    const QString place = stackTrace.isEmpty() ? QString() : placeOfFrame(stackTrace.first());
    return place.isEmpty() ? text : place + QStringLiteral(": ") + text;
}

QString stoppedReport(const ScriptWatchdog& watchdog) {
    return QStringLiteral("a script ran longer than %1 ms and was stopped")
        .arg(watchdog.limit().count());
}

} // namespace kelo
