#include "control_relay.h"

#include <QDateTime>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace kelo {

namespace {
const char* const kNotReadyMessage = "Kelo's controller did not answer within 10 seconds";

std::int64_t systemNowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

ControlRelay::ControlRelay(EventSink& events, Clock nowMs, std::chrono::milliseconds answerTime,
                           QObject* parent)
    : QObject(parent), events_(events), nowMs_(nowMs ? std::move(nowMs) : Clock(systemNowMs)),
      answerTime_(answerTime) {}

ControlRelay::~ControlRelay() = default;

void ControlRelay::start(std::uint32_t seconds, std::optional<bool> display,
                         const QString& boundCaller, Done done) {
    Pending pending;
    pending.action = "start";
    pending.seconds = seconds;
    pending.display = display;
    pending.boundCaller = boundCaller;
    pending.startedBefore = status_.running ? status_.startedAtMs : 0;
    pending.done = std::move(done);
    submit(std::move(pending));
}

void ControlRelay::stop(Done done) {
    Pending pending;
    pending.action = "stop";
    pending.done = std::move(done);
    submit(std::move(pending));
}

std::uint32_t ControlRelay::submit(Pending pending) {
    // Ids stay unique for as long as a request can wait; zero is never used.
    if (++lastId_ == 0)
        ++lastId_;
    const std::uint32_t id = lastId_;
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    connect(pending.timer, &QTimer::timeout, this, [this, id] {
        finish(id, {ControlFailure::NotReady, kNotReadyMessage});
    });
    pending.timer->start(answerTime_);
    auto [it, inserted] = pending_.emplace(id, std::move(pending));
    (void)inserted;
    if (ready_)
        send(id, it->second);
    return id;
}

void ControlRelay::send(std::uint32_t id, const Pending& pending) {
    nlohmann::json payload{{"id", id}, {"action", pending.action}};
    if (pending.action == "start") {
        payload["seconds"] = pending.seconds;
        if (pending.display)
            payload["display"] = *pending.display;
    }
    pending_.at(id).sent = true;
    events_.emitEvent("control-request", payload.dump());
}

void ControlRelay::finish(std::uint32_t id, const ControlOutcome& outcome) {
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    Pending pending = std::move(it->second);
    pending_.erase(it);
    pending.timer->deleteLater();
    if (!outcome.failure && !pending.boundCaller.isEmpty()) {
        bindings_.push_back({pending.boundCaller, pending.startedBefore, std::nullopt, false});
        settleBindings();
    }
    if (pending.done)
        pending.done(outcome);
}

bool ControlRelay::reply(std::uint32_t id, const ControlOutcome& outcome) {
    const auto it = pending_.find(id);
    // Only requests the controller has seen can be answered by it.
    if (it == pending_.end() || !it->second.sent)
        return false;
    finish(id, outcome);
    return true;
}

void ControlRelay::status(StatusDone done) {
    if (ready_) {
        done(snapshot());
        return;
    }
    const std::uint64_t key = ++lastWaiter_;
    StatusWaiter waiter{std::move(done), new QTimer(this)};
    waiter.timer->setSingleShot(true);
    connect(waiter.timer, &QTimer::timeout, this, [this, key] { answerStatusWaiter(key, true); });
    waiter.timer->start(answerTime_);
    statusWaiters_.emplace(key, std::move(waiter));
}

void ControlRelay::answerStatusWaiter(std::uint64_t key, bool timedOut) {
    const auto it = statusWaiters_.find(key);
    if (it == statusWaiters_.end())
        return;
    StatusWaiter waiter = std::move(it->second);
    statusWaiters_.erase(it);
    waiter.timer->deleteLater();
    if (timedOut)
        waiter.done(std::nullopt);
    else
        waiter.done(snapshot());
}

void ControlRelay::updateStatus(const ControlStatus& status) {
    const bool first = !ready_;
    const bool changed = first || !(status == status_);
    status_ = status;
    ready_ = true;
    settleBindings();
    if (first) {
        std::vector<std::uint64_t> waiters;
        for (const auto& [key, waiter] : statusWaiters_)
            waiters.push_back(key);
        for (const std::uint64_t key : waiters)
            answerStatusWaiter(key, false);
        std::vector<std::uint32_t> waiting;
        for (const auto& [id, pending] : pending_)
            if (!pending.sent)
                waiting.push_back(id);
        for (const std::uint32_t id : waiting)
            if (pending_.count(id))
                send(id, pending_.at(id));
    }
    if (changed)
        emit stateChanged();
}

void ControlRelay::settleBindings() {
    bool stopCurrent = false;
    std::erase_if(bindings_, [&](Binding& binding) {
        if (!binding.startedAtMs) {
            // Waiting for the controller to report the run this caller started.
            if (!status_.running || status_.startedAtMs == binding.startedBefore)
                return false;
            binding.startedAtMs = status_.startedAtMs;
            if (binding.callerGone) {
                stopCurrent = true;
                return true;
            }
            return false;
        }
        // The bound run ended or was replaced: leaving no longer stops anything.
        return !status_.running || status_.startedAtMs != *binding.startedAtMs;
    });
    if (stopCurrent)
        stopBoundRun();
}

void ControlRelay::callerLeft(const QString& caller) {
    bool stopCurrent = false;
    std::erase_if(bindings_, [&](Binding& binding) {
        if (binding.caller != caller)
            return false;
        if (!binding.startedAtMs) {
            binding.callerGone = true;
            return false;
        }
        if (status_.running && status_.startedAtMs == *binding.startedAtMs)
            stopCurrent = true;
        return true;
    });
    if (stopCurrent)
        stopBoundRun();
}

void ControlRelay::stopBoundRun() {
    // Nobody waits for this answer; a refusal (watched applications) leaves the run be.
    stop({});
}

ControlSnapshot ControlRelay::snapshot() const {
    return snapshotAt(status_, nowMs_());
}

} // namespace kelo
