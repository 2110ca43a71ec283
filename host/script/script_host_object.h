#pragma once

#include "script/script_callbacks.h"

#include <QFuture>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

class QJSEngine;

namespace kelo {

// How the script reaches the host: `call` answers with the envelope {"ok": bool, "value": JSON},
// possibly later and from another thread (CallFacade::call in the program).
struct ScriptHostCalls {
    std::function<QFuture<QString>(const QString& name, const QString& argsJson)> call;
};

// The script's `__keloHost`: call(name, argsJson, callback) and onEvent(receiver). Answers and
// events reach the script from the event loop on this object's thread, never inside the call
// that caused them; what arrives after this object is gone is dropped.
class ScriptHostObject final : public QObject {
    Q_OBJECT
public:
    ScriptHostObject(QJSEngine& engine, ScriptCallbacks& callbacks, ScriptHostCalls calls);
    ~ScriptHostObject() override;

    // Defines `__keloHost` on the engine's global object.
    void install();

    // Called by the script functions only (the object itself is hidden from the script).
    Q_INVOKABLE void call(const QString& name, const QString& argsJson, const QJSValue& callback);
    // Each receiver gets every event, in the order they were added.
    Q_INVOKABLE void addReceiver(const QJSValue& receiver);

public slots:
    // Hands a host event to the script's receivers, in order, one at a time. Events that find
    // no receiver are dropped.
    void deliverEvent(const QString& name, const QString& payloadJson);

private:
    void deliverPending();

    QJSEngine& engine_;
    ScriptCallbacks& callbacks_;
    ScriptHostCalls calls_;
    std::vector<QJSValue> receivers_;
    std::deque<std::pair<QString, QString>> pendingEvents_;
    bool deliveryPosted_ = false;
};

} // namespace kelo
