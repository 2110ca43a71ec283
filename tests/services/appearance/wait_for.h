#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace kelo {

// Runs the event loop until the condition holds or five seconds have passed.
inline bool waitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace kelo
