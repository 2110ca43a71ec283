/*
 * Gives scripts their timers by pairing each script id with a Qt timer of this object. The
 * installed script functions check their arguments and call start or stop; Qt later calls
 * timerEvent, which finds the script's id from Qt's and runs the callback through ScriptCallbacks.
 * The two maps are filled and emptied together, so an id found in one has its partner in the
 * other.
 */
#include "script/script_timers.h"

#include <QJSEngine>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelo {

namespace {
// The script-facing functions; `native` is this object, reachable only through them.
const char* const kTimerFunctions = R"js(
(function (native) {
    'use strict';
    var slice = Array.prototype.slice;
    function schedule(name, repeat, args) {
        var callback = args[0];
        if (typeof callback !== 'function')
            throw new TypeError(name + ' needs a function to call');
        return native.start(callback, Number(args[1]) || 0, slice.call(args, 2), repeat);
    }
    function clear(id) {
        if (typeof id === 'number' && id > 0 && id === Math.floor(id))
            native.stop(id);
    }
    return {
        setTimeout: function () { return schedule('setTimeout', false, arguments); },
        setInterval: function () { return schedule('setInterval', true, arguments); },
        clearTimeout: clear,
        clearInterval: clear
    };
})
)js";

constexpr int kIntMax = std::numeric_limits<int>::max();
} // namespace

ScriptTimers::ScriptTimers(QJSEngine& engine, ScriptCallbacks& callbacks)
    : engine_(engine), callbacks_(callbacks) {}

ScriptTimers::~ScriptTimers() = default;

void ScriptTimers::install() {
    // The engine must not delete this object when the script lets go of it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    const QJSValue functions =
        engine_.evaluate(QString::fromUtf8(kTimerFunctions)).call({engine_.newQObject(this)});
    QJSValue global = engine_.globalObject();
    for (const char* name : {"setTimeout", "setInterval", "clearTimeout", "clearInterval"})
        global.setProperty(QString::fromLatin1(name),
                           functions.property(QString::fromLatin1(name)));
}

int ScriptTimers::start(const QJSValue& callback, double delayMs, const QJSValue& arguments,
                        bool repeat) {
    // NaN is sorted out first because std::clamp would pass it through, and converting it to int
    // is undefined. Other values are cut to the int range: -5 becomes 0, 1e12 becomes 2147483647.
    const int delay =
        std::isnan(delayMs) ? 0 : static_cast<int>(std::clamp(delayMs, 0.0, double(kIntMax)));
    const int qtTimerId = startTimer(delay);
    // Qt answers 0 when it could not start a timer. The script gets that 0 as its id, and clearing
    // it does nothing, since the script's clear function passes on positive whole numbers only.
    if (qtTimerId == 0)
        return 0;
    // Ids go up; after the last int they start over, skipping any still in use.
    while (timers_.contains(nextId_))
        nextId_ = nextId_ == kIntMax ? 1 : nextId_ + 1;
    const int id = nextId_;
    nextId_ = nextId_ == kIntMax ? 1 : nextId_ + 1;
    timers_.emplace(id, Timer{qtTimerId, callback, arguments, repeat});
    scriptIds_.emplace(qtTimerId, id);
    return id;
}

void ScriptTimers::stop(int id) {
    const auto timer = timers_.find(id);
    if (timer == timers_.end())
        return;
    killTimer(timer->second.qtTimerId);
    scriptIds_.erase(timer->second.qtTimerId);
    // This comes last: erasing ends the life of the entry whose Qt id the two lines above read.
    timers_.erase(timer);
}

void ScriptTimers::timerEvent(QTimerEvent* event) {
    const auto scriptId = scriptIds_.find(event->timerId());
    if (scriptId == scriptIds_.end()) {
        QObject::timerEvent(event);
        return;
    }
    const int id = scriptId->second;
    const Timer& timer = timers_.at(id);
    // Copies: the callback may clear this timer, or set new ones, while it runs.
    const QJSValue callback = timer.callback;
    const QJSValue arguments = timer.arguments;
    const bool repeat = timer.repeat;
    // Qt timers repeat until killed, so a one-shot is removed before its callback runs. Inside the
    // callback its id is already unknown, and clearing it there does nothing.
    if (!repeat)
        stop(id);
    callbacks_.invoke(callback, arguments,
                      repeat ? QStringLiteral("a setInterval callback")
                             : QStringLiteral("a setTimeout callback"));
}

} // namespace kelo
