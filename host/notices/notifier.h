#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace kelo {

// A button offered on a notice.
struct NoticeAction {
    QString id;
    QString label;
};

// One notice; `number` is the controller's name for it.
struct Notice {
    std::uint32_t number = 0;
    QString summary;
    QString body;
    std::vector<NoticeAction> actions;
};

// Desktop notifications, as the platform offers them.
class Notifier {
public:
    // Called with the reason when the desktop could not show a notice.
    using Undelivered = std::function<void(const QString& reason)>;
    // Called when the person picks one of a notice's actions.
    using ActionPicked = std::function<void(std::uint32_t number, const QString& action)>;

    virtual ~Notifier() = default;
    // Returns at once, without waiting for the desktop; `undelivered` may follow later on
    // this thread. Actions are offered only where the desktop can show them.
    virtual void notify(const Notice& notice, Undelivered undelivered) = 0;
    // Withdraws the notice if it is still shown (or about to be).
    virtual void close(std::uint32_t number) = 0;
    virtual void setActionListener(ActionPicked listener) = 0;
};

} // namespace kelo
