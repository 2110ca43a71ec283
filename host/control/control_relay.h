#pragma once

#include "control_status.h"
#include "event_sink.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace kelo {

// Why the UI controller did not do what was asked.
enum class ControlFailure { AppsWatched, StartFailed, NotReady };

struct ControlOutcome {
    std::optional<ControlFailure> failure; // none = done
    std::string message;
};

// Carries start and stop requests from outside (D-Bus) to the UI controller, which owns runs,
// and keeps what the controller last said about its run. Requests go out as the host event
// "control-request" {id, action, ...}; the controller answers through reply(). Requests that
// come before the controller's first status wait for it; anything unanswered within the
// answer time fails with NotReady. Never blocks: every answer comes through a callback.
class ControlRelay final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ControlOutcome&)>;
    // nullopt when the controller never said how it is.
    using StatusDone = std::function<void(const std::optional<ControlSnapshot>&)>;
    using Clock = std::function<std::int64_t()>; // Unix milliseconds

    static constexpr std::chrono::milliseconds kAnswerTime{10000};

    explicit ControlRelay(EventSink& events, Clock nowMs = {},
                          std::chrono::milliseconds answerTime = kAnswerTime,
                          QObject* parent = nullptr);
    ~ControlRelay() override;

    // `display` absent = the controller's setting. A non-empty `boundCaller` ties the run this
    // starts to that caller: callerLeft() then stops it if it is still the current run.
    void start(std::uint32_t seconds, std::optional<bool> display, const QString& boundCaller,
               Done done);
    void stop(Done done);
    void status(StatusDone done);

    // The controller's answer to request `id`; false when no such request waits.
    bool reply(std::uint32_t id, const ControlOutcome& outcome);
    // The controller's status, sent when it is ready and on every change.
    void updateStatus(const ControlStatus& status);
    // A caller that started bound runs left the bus.
    void callerLeft(const QString& caller);

    bool ready() const { return ready_; }
    ControlSnapshot snapshot() const;

signals:
    // The status changed (running, start, duration, display or watched applications).
    void stateChanged();

private:
    struct Pending {
        std::string action;
        std::uint32_t seconds = 0;
        std::optional<bool> display;
        QString boundCaller;
        std::int64_t startedBefore = 0;
        Done done;
        QTimer* timer = nullptr;
        bool sent = false;
    };
    struct StatusWaiter {
        StatusDone done;
        QTimer* timer = nullptr;
    };
    // A bound caller's run; startedAtMs is known once the controller reports the new run.
    struct Binding {
        QString caller;
        std::int64_t startedBefore = 0;
        std::optional<std::int64_t> startedAtMs;
        bool callerGone = false;
    };

    std::uint32_t submit(Pending pending);
    void send(std::uint32_t id, const Pending& pending);
    void finish(std::uint32_t id, const ControlOutcome& outcome);
    void answerStatusWaiter(std::uint64_t key, bool timedOut);
    void settleBindings();
    void stopBoundRun();

    EventSink& events_;
    Clock nowMs_;
    std::chrono::milliseconds answerTime_;
    std::map<std::uint32_t, Pending> pending_;
    std::map<std::uint64_t, StatusWaiter> statusWaiters_;
    std::vector<Binding> bindings_;
    std::uint32_t lastId_ = 0;
    std::uint64_t lastWaiter_ = 0;
    bool ready_ = false;
    ControlStatus status_;
};

} // namespace kelo
