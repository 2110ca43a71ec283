#include "app/tray_program.h"

#include "app/instance_lock.h"
#include "control/dbus_activation.h"
#include "core/product.h"

#include <QApplication>
#include <QDBusConnection>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace kelo {

namespace {
// How long a second start waits for the running Kelo to answer.
constexpr int kActivationTimeoutMs = 3000;
} // namespace

int runTrayProgram(int argc, char** argv, TestHooks testHooks) {
    QApplication application(argc, argv);
    // QApplication took the desktop's locale for the C library; numbers written with printf or
    // read with strtod keep the decimal point, as Qt advises.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(product::kName);
    QApplication::setApplicationVersion(product::version());
    QApplication::setOrganizationDomain(QStringLiteral("kelo.app"));
    QGuiApplication::setDesktopFileName(product::kApplicationId);

    // Before anything touches the settings or the power services: one Kelo per user.
    InstanceLock instance(InstanceLock::defaultPath(product::kApplicationId));
    if (!instance.acquire()) {
        const bool shown = DBusActivation::requestActivation(
            QDBusConnection::sessionBus(), product::kApplicationId, kActivationTimeoutMs);
        std::fprintf(stderr, "kelo: already running (process %lld)%s\n",
                     static_cast<long long>(instance.ownerPid()), shown ? "; showing it" : "");
        return EXIT_SUCCESS;
    }

    Resident resident(std::move(testHooks));
    resident.setUp();
    if (!resident.startController())
        return EXIT_FAILURE;
    return QApplication::exec();
}

} // namespace kelo
