#include "popover/window/popover_facade.h"

#include "popover/link/popover_calls.h"

#include <QEvent>

namespace kelo {

PopoverFacade::PopoverFacade(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QFuture<QString>>();
}

QString PopoverFacade::envelope(bool ok, const std::string& valueJson) {
    return QString::fromStdString(std::string("{\"ok\":") + (ok ? "true" : "false") +
                                  ",\"value\":" + valueJson + "}");
}

bool PopoverFacade::event(QEvent* event) {
    // The page may ask any channel object to delete itself; this one lives as long as the window.
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}

QFuture<QString> PopoverFacade::call(const QString& name, const QString& argsJson) {
    const auto reject = [](const std::string& text) {
        const Answer answer = Answer::rejectText(text);
        return QtFuture::makeReadyFuture(envelope(answer.ok, answer.json));
    };
    if (callerCheck_ && !callerCheck_())
        return reject("the calling page is not Kelo's");
    const std::string command = name.toStdString();
    const std::string args = argsJson.toStdString();
    if (auto answer = local_.dispatch(command, args))
        return QtFuture::makeReadyFuture(envelope(answer->ok, answer->json));
    if (forwarder_ && (link::isForwardedCall(command) || link::controllerCommand(command)))
        return forwarder_(command, args);
    const std::string shown = command.size() > 100 ? command.substr(0, 100) + "..." : command;
    return reject("command " + shown + " not found");
}

} // namespace kelo
