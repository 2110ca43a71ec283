#include "script/controller_engine.h"

#include <QLoggingCategory>
#include <QStringList>

#include <utility>

namespace kelo {

ControllerEngine::ControllerEngine(ScriptHostCalls calls, ScriptErrorReport report,
                                   std::chrono::milliseconds limit)
    : report_(std::move(report)), watchdog_(engine_, limit),
      callbacks_(engine_, watchdog_, report_), timers_(engine_, callbacks_),
      host_(engine_, callbacks_, std::move(calls)) {
    // The compiler notes every function that names a `let` declared further down, which the
    // bundler's hoisting makes common and harmless; errors still come through.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.compiler.warning=false"));
    engine_.installExtensions(QJSEngine::ConsoleExtension);
    QJSValue global = engine_.globalObject();
    global.setProperty(QStringLiteral("globalThis"), global);
    timers_.install();
    host_.install();
}

ControllerEngine::~ControllerEngine() = default;

bool ControllerEngine::run(const QString& source, const QString& fileName) {
    QStringList stackTrace;
    const ScriptWatchdog::Entry entry(watchdog_);
    const QJSValue result = engine_.evaluate(source, fileName, 1, &stackTrace);
    if (entry.interrupted()) {
        stopped(fileName);
        return false;
    }
    // The stack trace is filled exactly when the script threw (or did not parse).
    if (stackTrace.isEmpty())
        return true;
    if (report_)
        report_(describeThrown(result, stackTrace));
    return false;
}

ControllerEngine::JsonOrError ControllerEngine::evaluateJson(const QString& expression) {
    QStringList stackTrace;
    const ScriptWatchdog::Entry entry(watchdog_);
    const QJSValue value =
        engine_.evaluate(expression, QStringLiteral("expression"), 1, &stackTrace);
    if (entry.interrupted())
        return stopped(QStringLiteral("an evaluated expression"));
    if (!stackTrace.isEmpty())
        return describeThrown(value, stackTrace).toStdString();
    QJSValue json = engine_.globalObject().property(QStringLiteral("JSON"));
    const QJSValue text =
        json.property(QStringLiteral("stringify")).callWithInstance(json, {value});
    // A value whose toJSON never ends.
    if (entry.interrupted())
        return stopped(QStringLiteral("an evaluated expression"));
    // stringify answers a string or undefined; anything else is what it threw (a cycle, say).
    if (text.isString())
        return text.toString();
    if (text.isUndefined())
        return std::string("the value has no JSON form (") +
               (value.isUndefined() ? "undefined" : "a function or symbol") + ")";
    return describeThrown(text).toStdString();
}

std::string ControllerEngine::stopped(const QString& where) {
    const QString report =
        stoppedReport(watchdog_) + QStringLiteral(" (in ") + where + QLatin1Char(')');
    if (report_)
        report_(report);
    return report.toStdString();
}

} // namespace kelo
