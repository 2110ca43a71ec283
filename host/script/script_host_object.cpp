#include "script/script_host_object.h"

#include <QFutureWatcher>
#include <QJSEngine>

#include <utility>

namespace kelo {

namespace {
// The script-facing object; `native` is this object, reachable only through it.
const char* const kHostObject = R"js(
(function (native) {
    'use strict';
    return Object.freeze({
        call: function (name, argsJson, callback) {
            if (typeof name !== 'string' || typeof argsJson !== 'string')
                throw new TypeError('__keloHost.call takes a name and the arguments as JSON text');
            if (typeof callback !== 'function')
                throw new TypeError('__keloHost.call needs a callback function');
            native.call(name, argsJson, callback);
        },
        onEvent: function (receiver) {
            if (typeof receiver !== 'function')
                throw new TypeError('__keloHost.onEvent needs a receiver function');
            native.addReceiver(receiver);
        }
    });
})
)js";

QString failureEnvelope(const QString& message) {
    // The message is ours and plain: no characters JSON would need escaped.
    return QStringLiteral("{\"ok\":false,\"value\":\"") + message + QStringLiteral("\"}");
}
} // namespace

ScriptHostObject::ScriptHostObject(QJSEngine& engine, ScriptCallbacks& callbacks,
                                   ScriptHostCalls calls)
    : engine_(engine), callbacks_(callbacks), calls_(std::move(calls)) {}

ScriptHostObject::~ScriptHostObject() = default;

void ScriptHostObject::install() {
    // The engine must not delete this object when the script lets go of it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    const QJSValue host =
        engine_.evaluate(QString::fromUtf8(kHostObject)).call({engine_.newQObject(this)});
    engine_.globalObject().setProperty(QStringLiteral("__keloHost"), host);
}

void ScriptHostObject::call(const QString& name, const QString& argsJson,
                            const QJSValue& callback) {
    const QFuture<QString> answer =
        calls_.call ? calls_.call(name, argsJson)
                    : QtFuture::makeReadyFuture(failureEnvelope(QStringLiteral("no host")));
    // The watcher is this object's child: an answer coming after it is gone goes nowhere. The
    // queued connection makes even a ready answer wait for the event loop.
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(
        watcher, &QFutureWatcherBase::finished, this,
        [this, watcher, name, callback] {
            watcher->deleteLater();
            const QFuture<QString> future = watcher->future();
            const QString envelope =
                future.resultCount() > 0
                    ? future.result()
                    : failureEnvelope(QStringLiteral("the host gave no answer"));
            callbacks_.invoke(callback, QJSValueList{QJSValue(envelope)},
                              QStringLiteral("the callback of ") + name);
        },
        Qt::QueuedConnection);
    watcher->setFuture(answer);
}

void ScriptHostObject::addReceiver(const QJSValue& receiver) {
    receivers_.push_back(receiver);
}

void ScriptHostObject::deliverEvent(const QString& name, const QString& payloadJson) {
    pendingEvents_.emplace_back(name, payloadJson);
    if (deliveryPosted_)
        return;
    deliveryPosted_ = true;
    QMetaObject::invokeMethod(this, &ScriptHostObject::deliverPending, Qt::QueuedConnection);
}

void ScriptHostObject::deliverPending() {
    // Events that come while one is handled join the queue instead of nesting.
    while (!pendingEvents_.empty()) {
        const auto [name, payload] = std::move(pendingEvents_.front());
        pendingEvents_.pop_front();
        // A copy: a receiver may add another while it runs.
        const std::vector<QJSValue> receivers = receivers_;
        for (const QJSValue& receiver : receivers)
            callbacks_.invoke(receiver, QJSValueList{QJSValue(name), QJSValue(payload)},
                              QStringLiteral("the receiver of event ") + name);
    }
    deliveryPosted_ = false;
}

} // namespace kelo
