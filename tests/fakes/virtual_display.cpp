#include "virtual_display.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace kelo::testing {

VirtualDisplay::VirtualDisplay(const QStringList& arguments) {
    // Xvfb's own pick of a free display takes no lock: two servers started at the same moment
    // can both take the lowest number, and clients then reach either. So the number is ours,
    // from a range such picks do not reach; a server that finds it taken exits, and the next
    // number is tried. Without -noreset the server would start over, refusing connections for
    // a moment, whenever its last client leaves.
    const int first = 100 + QRandomGenerator::global()->bounded(800);
    for (int number = first; number < first + 20; ++number) {
        const QString display = ":" + QString::number(number);
        server_.start("Xvfb", QStringList{display, "-displayfd", "1", "-screen", "0", "640x480x24",
                                          "-nolisten", "tcp", "-noreset"} +
                                  arguments);
        if (!server_.waitForStarted(10000))
            throw std::runtime_error("Xvfb did not start");
        // It writes the number once it accepts connections.
        if (server_.waitForReadyRead(10000)) {
            name_ = display.toStdString();
            return;
        }
        server_.kill();
        server_.waitForFinished(5000);
    }
    throw std::runtime_error("Xvfb found no free display");
}

VirtualDisplay::~VirtualDisplay() {
    server_.terminate();
    server_.waitForFinished(5000);
}

} // namespace kelo::testing
