#include "calls/call_facade.h"

#include <QLoggingCategory>
#include <QPromise>

#include <memory>

#include <nlohmann/json.hpp>

namespace kelo {

namespace {
// QT_LOGGING_RULES="kelo.calls.debug=true" names each of the controller's calls on the error
// stream: what a menu click costs.
Q_LOGGING_CATEGORY(callsLog, "kelo.calls", QtWarningMsg)

QString envelope(const Answer& result) {
    return QString::fromStdString(std::string("{\"ok\":") + (result.ok ? "true" : "false") +
                                  ",\"value\":" + result.json + "}");
}
} // namespace

CallFacade::CallFacade(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QFuture<QString>>();
    // One thread: the commands sent there keep their order.
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
    reader_.setMaxThreadCount(1);
}

void CallFacade::finishPendingCalls() {
    worker_.waitForDone();
    reader_.waitForDone();
}

void CallFacade::runOffGuiThread(std::function<void()> work) {
    worker_.start(std::move(work));
}

Answer CallFacade::answer(const std::string& name, const std::string& argsJson) {
    if (auto known = calls_.dispatch(name, argsJson))
        return *known;
    const std::string shown = name.size() > 100 ? name.substr(0, 100) + "..." : name;
    return Answer::rejectText("command " + shown + " not found");
}

QFuture<QString> CallFacade::call(const QString& name, const QString& argsJson) {
    qCDebug(callsLog).noquote() << name;
    std::string command = name.toStdString();
    std::string args = argsJson.toStdString();
    const bool reading = onReadingThread_.contains(command);
    if (!reading && !offGuiThread_.contains(command))
        return QtFuture::makeReadyFuture(envelope(answer(command, args)));
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    (reading ? reader_ : worker_)
        .start([this, promise, command = std::move(command), args = std::move(args)] {
            promise->addResult(envelope(answer(command, args)));
            promise->finish();
        });
    return future;
}

} // namespace kelo
