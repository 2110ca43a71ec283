#include "bridge_facade.h"

#include <QEvent>

#include <nlohmann/json.hpp>

namespace kelo {

BridgeFacade::BridgeFacade(QObject* parent) : QObject(parent) {}

void BridgeFacade::addRouter(CommandRouter* router) {
    routers_.push_back(router);
}

Answer BridgeFacade::answer(const std::string& name, const std::string& argsJson) {
    for (CommandRouter* router : routers_) {
        if (auto answer = router->dispatch(name, argsJson))
            return *answer;
    }
    const std::string shown = name.size() > 100 ? name.substr(0, 100) + "..." : name;
    return Answer::rejectText("command " + shown + " not found");
}

bool BridgeFacade::event(QEvent* event) {
    // Only the host ends the bridge, by deleting it with its owner.
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}

QString BridgeFacade::call(const QString& name, const QString& argsJson) {
    const Answer result = callerCheck_ && !callerCheck_()
                              ? Answer::rejectText("the calling page is not Kelo's")
                              : answer(name.toStdString(), argsJson.toStdString());
    const std::string envelope = std::string("{\"ok\":") + (result.ok ? "true" : "false") +
                                 ",\"value\":" + result.json + "}";
    return QString::fromStdString(envelope);
}

} // namespace kelo
