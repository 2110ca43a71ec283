#include "script/script_callbacks.h"

#include <QJSEngine>

#include <utility>

namespace kelo {

namespace {
// QJSValue::call hands back a thrown value like a returned one; caught here, anything thrown
// (not only Error objects) is told apart from a result. Reflect.apply is taken before the
// controller runs, so nothing it redefines changes how callbacks are called.
const char* const kGuardedApply = R"js(
(function () {
    'use strict';
    var apply = Reflect.apply;
    return function (fn, args) {
        try {
            apply(fn, undefined, args);
            return null;
        } catch (thrown) {
            return { thrown: thrown };
        }
    };
})()
)js";
} // namespace

ScriptCallbacks::ScriptCallbacks(QJSEngine& engine, ScriptWatchdog& watchdog,
                                 ScriptErrorReport report)
    : engine_(engine), watchdog_(watchdog), report_(std::move(report)),
      guardedApply_(engine.evaluate(QString::fromUtf8(kGuardedApply))) {}

void ScriptCallbacks::invoke(const QJSValue& function, const QJSValueList& arguments,
                             const QString& where) {
    QJSValue array = engine_.newArray(static_cast<uint>(arguments.size()));
    for (qsizetype i = 0; i < arguments.size(); ++i)
        array.setProperty(static_cast<quint32>(i), arguments[i]);
    invoke(function, array, where);
}

void ScriptCallbacks::invoke(const QJSValue& function, const QJSValue& argumentArray,
                             const QString& where) {
    const ScriptWatchdog::Entry entry(watchdog_);
    const QJSValue outcome = guardedApply_.call({function, argumentArray});
    if (!report_)
        return;
    if (entry.interrupted()) {
        report_(stoppedReport(watchdog_) + QStringLiteral(" (in ") + where + QLatin1Char(')'));
        return;
    }
    if (!outcome.isObject())
        return;
    // An Error here is the engine's own (say, interrupted), not the callback's.
    const QJSValue thrown =
        outcome.isError() ? outcome : outcome.property(QStringLiteral("thrown"));
    report_(describeThrown(thrown) + QStringLiteral(" (in ") + where + QLatin1Char(')'));
}

} // namespace kelo
