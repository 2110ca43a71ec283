#pragma once

#include <QString>

#include <functional>

namespace kelo {

// Desktop notifications, as the platform offers them.
class Notifier {
public:
    // Called with the reason when the desktop could not show a notice.
    using Undelivered = std::function<void(const QString& reason)>;

    virtual ~Notifier() = default;
    // Returns at once, without waiting for the desktop; `undelivered` may follow later on
    // this thread.
    virtual void notify(const QString& summary, const QString& body, Undelivered undelivered) = 0;
};

} // namespace kelo
