#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace kelo {

// Runs the event loop until `done` holds or the time is up; answers `done` at the end.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace kelo
