#pragma once

#include "script/script_callbacks.h"

#include <QJSValue>
#include <QObject>

#include <map>
#include <unordered_map>

class QJSEngine;

namespace kelo {

// setTimeout, clearTimeout, setInterval and clearInterval for one engine, on Qt's timers.
// Ids are positive and not reused while the engine runs; clearing an unknown id does nothing.
// The timers end with this object.
class ScriptTimers final : public QObject {
    Q_OBJECT
public:
    ScriptTimers(QJSEngine& engine, ScriptCallbacks& callbacks);
    ~ScriptTimers() override;

    // Defines the four functions on the engine's global object.
    void install();

    // Timers still waiting to fire (intervals count until cleared).
    std::size_t pending() const { return timers_.size(); }

    // Called by the script functions only (the object itself is hidden from the script).
    Q_INVOKABLE int start(const QJSValue& callback, double delayMs, const QJSValue& arguments,
                          bool repeat);
    Q_INVOKABLE void stop(int id);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Timer {
        int qtTimerId;
        QJSValue callback;
        QJSValue arguments;
        bool repeat;
    };

    QJSEngine& engine_;
    ScriptCallbacks& callbacks_;
    std::map<int, Timer> timers_;            // by the script's id
    std::unordered_map<int, int> scriptIds_; // by Qt's timer id
    int nextId_ = 1;
};

} // namespace kelo
