#include "bridge_facade.h"

#include <nlohmann/json.hpp>

namespace kelo {

BridgeFacade::BridgeFacade(QObject* parent) : QObject(parent) {}

void BridgeFacade::addRouter(CommandRouter* router) { routers_.push_back(router); }

Answer BridgeFacade::answer(const std::string& name, const std::string& argsJson) {
    for (CommandRouter* router : routers_) {
        if (auto answer = router->dispatch(name, argsJson))
            return *answer;
    }
    const std::string shown = name.size() > 100 ? name.substr(0, 100) + "..." : name;
    return Answer::rejectText("command " + shown + " not found");
}

QString BridgeFacade::call(const QString& name, const QString& argsJson) {
    const Answer result = answer(name.toStdString(), argsJson.toStdString());
    const std::string envelope =
        std::string("{\"ok\":") + (result.ok ? "true" : "false") + ",\"value\":" + result.json + "}";
    return QString::fromStdString(envelope);
}

} // namespace kelo
