#include "calls/bridge_facade.h"

#include <QEvent>
#include <QPromise>

#include <memory>

#include <nlohmann/json.hpp>

namespace kelo {

namespace {
QString envelope(const Answer& result) {
    return QString::fromStdString(std::string("{\"ok\":") + (result.ok ? "true" : "false") +
                                  ",\"value\":" + result.json + "}");
}
} // namespace

BridgeFacade::BridgeFacade(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QFuture<QString>>();
    // One thread: the commands sent there keep their order.
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

void BridgeFacade::finishPendingCalls() {
    worker_.waitForDone();
}

void BridgeFacade::runOffGuiThread(std::function<void()> work) {
    worker_.start(std::move(work));
}

Answer BridgeFacade::answer(const std::string& name, const std::string& argsJson) {
    if (auto known = calls_.dispatch(name, argsJson))
        return *known;
    const std::string shown = name.size() > 100 ? name.substr(0, 100) + "..." : name;
    return Answer::rejectText("command " + shown + " not found");
}

bool BridgeFacade::event(QEvent* event) {
    // Only the host ends the bridge, by deleting it with its owner.
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}

QFuture<QString> BridgeFacade::call(const QString& name, const QString& argsJson) {
    if (callerCheck_ && !callerCheck_())
        return QtFuture::makeReadyFuture(
            envelope(Answer::rejectText("the calling page is not Kelo's")));
    std::string command = name.toStdString();
    std::string args = argsJson.toStdString();
    if (!offGuiThread_.contains(command))
        return QtFuture::makeReadyFuture(envelope(answer(command, args)));
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    worker_.start([this, promise, command = std::move(command), args = std::move(args)] {
        promise->addResult(envelope(answer(command, args)));
        promise->finish();
    });
    return future;
}

} // namespace kelo
