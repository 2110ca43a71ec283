#pragma once

#include "control/control_status.h"
#include "core/event_sink.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QTimer;

namespace kelo {

// Why a request from outside was not carried out.
enum class ControlFailure { AppsWatched, StartFailed, NotReady, Busy };

struct ControlOutcome {
    std::optional<ControlFailure> failure; // none = done
    std::string message;
};

// Carries start and stop requests from outside (D-Bus) to the UI controller, which owns the
// person's run, and keeps what the controller last said about that run. Requests go out as the
// host event "control-request" {id, action, ...}, one at a time: the next only once the
// controller answered the one before through reply(). So a request is carried out only while its
// caller still waits for it:
//  - a request still waiting to go out when its answer time ends fails with NotReady and never
//    goes out; one whose caller left the bus (callerLeft) is dropped unanswered;
//  - at most kMaxWaiting requests wait; one more is refused at once with Busy;
//  - a request that went out is answered by the controller, whose work is bounded by the power
//    services' own time limits; should it still not answer within kCarryOutFactor answer
//    times (a minute), NotReady.
// Never blocks: every answer comes through a callback.
class ControlRelay final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ControlOutcome&)>;
    // nullopt when the controller never said how it is.
    using StatusDone = std::function<void(const std::optional<ControlSnapshot>&)>;
    using Clock = std::function<std::int64_t()>; // Unix milliseconds

    static constexpr std::chrono::milliseconds kAnswerTime{10000};
    static constexpr int kCarryOutFactor = 6;
    static constexpr std::size_t kMaxWaiting = 4;

    explicit ControlRelay(EventSink& events, Clock nowMs = {},
                          std::chrono::milliseconds answerTime = kAnswerTime,
                          QObject* parent = nullptr);
    ~ControlRelay() override;

    // `display` absent = the controller's setting. `caller` is the caller's bus name (empty when
    // not known), for callerLeft().
    void start(std::uint32_t seconds, std::optional<bool> display, const QString& caller,
               Done done);
    void stop(const QString& caller, Done done);
    void status(StatusDone done);

    // The controller's answer to request `id`; false when no such request is out.
    bool reply(std::uint32_t id, const ControlOutcome& outcome);
    // The controller's status, sent when it is ready and on every change.
    void updateStatus(const ControlStatus& status);
    // A caller left the bus: its requests still waiting are dropped.
    void callerLeft(const QString& caller);

    bool ready() const { return ready_; }
    ControlSnapshot snapshot() const;
    // Whether the person's setting keeps the display on, as the controller last said.
    bool displaySetting() const { return status_.displaySetting; }

signals:
    // The status changed (running, start, duration, display or watched applications).
    void stateChanged();

private:
    struct Pending {
        std::string action;
        std::uint32_t seconds = 0;
        std::optional<bool> display;
        QString caller;
        Done done;
        QTimer* timer = nullptr;
    };
    struct StatusWaiter {
        StatusDone done;
        QTimer* timer = nullptr;
    };

    void submit(Pending pending);
    void sendNext();
    void finish(std::uint32_t id, const ControlOutcome& outcome);
    void drop(std::uint32_t id);
    void answerStatusWaiter(std::uint64_t key, bool timedOut);

    EventSink& events_;
    Clock nowMs_;
    std::chrono::milliseconds answerTime_;
    std::map<std::uint32_t, Pending> pending_;
    // The ids still waiting to go out, in the order they came; the one out, if any.
    std::deque<std::uint32_t> waiting_;
    std::optional<std::uint32_t> out_;
    std::map<std::uint64_t, StatusWaiter> statusWaiters_;
    std::uint32_t lastId_ = 0;
    std::uint64_t lastWaiter_ = 0;
    bool ready_ = false;
    ControlStatus status_;
};

} // namespace kelo
