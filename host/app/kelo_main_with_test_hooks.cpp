#include "app/dbus_debug_hook.h"
#include "app/resident_entry.h"
#include "script/controller_engine.h"

#include <utility>

// kelo of a test build: the product with the whole-program tests' hook, which the environment
// still has to switch on (KELO_DEBUG_HOOKS=1).
int main(int argc, char** argv) {
    return kelo::runResident(
        argc, argv, [](QObject& object, QDBusConnection bus, kelo::ControllerEngine& controller) {
            kelo::DebugHookAdaptor::addIfEnabled(object, std::move(bus),
                                                 [&controller](const QString& expression) {
                                                     return controller.evaluateJson(expression);
                                                 });
        });
}
