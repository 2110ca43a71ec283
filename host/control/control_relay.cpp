/*
 * Queues start and stop requests and sends them one at a time to the controller. submit() stores a
 * request in pending_ and its id in waiting_; sendNext() moves the first id to out_ and emits the
 * event; reply() or a timeout ends in finish(), which answers and sends the next. pending_ covers
 * both the waiting requests and the one out. Nothing is sent until the first updateStatus() sets
 * ready_. Status queries that come before then wait separately in statusWaiters_.
 */
#include "control/control_relay.h"

#include <QDateTime>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelo {

namespace {
const char* const kNotReadyMessage = "Kelo's controller did not take the request within 10 seconds";
const char* const kNotDoneMessage = "Kelo's controller did not finish the request in time";
const char* const kBusyMessage = "Kelo has too many requests waiting; try again later";

std::int64_t systemNowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

ControlRelay::ControlRelay(EventSink& events, Clock nowMs, std::chrono::milliseconds answerTime,
                           QObject* parent)
    : QObject(parent), events_(events), nowMs_(nowMs ? std::move(nowMs) : Clock(systemNowMs)),
      answerTime_(answerTime) {}

ControlRelay::~ControlRelay() = default;

void ControlRelay::start(std::uint32_t seconds, std::optional<bool> display, const QString& caller,
                         Done done) {
    Pending pending;
    pending.action = "start";
    pending.seconds = seconds;
    pending.display = display;
    pending.caller = caller;
    pending.done = std::move(done);
    submit(std::move(pending));
}

void ControlRelay::stop(const QString& caller, Done done) {
    Pending pending;
    pending.action = "stop";
    pending.caller = caller;
    pending.done = std::move(done);
    submit(std::move(pending));
}

void ControlRelay::submit(Pending pending) {
    // The request that is out does not count: with four waiting and one out, five are pending.
    if (waiting_.size() >= kMaxWaiting) {
        if (pending.done)
            pending.done({ControlFailure::Busy, kBusyMessage});
        return;
    }
    // Ids stay unique for as long as a request can wait; zero is never used.
    if (++lastId_ == 0)
        ++lastId_;
    const std::uint32_t id = lastId_;
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    // One timer serves both phases. The message is chosen before finish() clears out_, which tells
    // whether the request had been sent.
    connect(pending.timer, &QTimer::timeout, this, [this, id] {
        finish(id, {ControlFailure::NotReady, out_ == id ? kNotDoneMessage : kNotReadyMessage});
    });
    pending.timer->start(answerTime_);
    // Must be stored before sendNext(), which may pick this very id and look it up.
    pending_.emplace(id, std::move(pending));
    waiting_.push_back(id);
    sendNext();
}

void ControlRelay::sendNext() {
    if (!ready_ || out_ || waiting_.empty())
        return;
    const std::uint32_t id = waiting_.front();
    waiting_.pop_front();
    Pending& pending = pending_.at(id);
    // Set before the event is emitted, so that a reply arriving from within emitEvent() is
    // matched. The timer then restarts: with the default 10 seconds and factor 6, the controller
    // gets 60 seconds from sending, however long the request had waited.
    out_ = id;
    // From here the controller carries it out; its answer is awaited, not given up on.
    pending.timer->start(answerTime_ * kCarryOutFactor);
    nlohmann::json payload{{"id", id}, {"action", pending.action}};
    if (pending.action == "start") {
        payload["seconds"] = pending.seconds;
        if (pending.display)
            payload["display"] = *pending.display;
    }
    events_.emitEvent("control-request", payload.dump());
}

void ControlRelay::finish(std::uint32_t id, const ControlOutcome& outcome) {
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    // The entry is removed before the callback runs, so the callback may submit a new request or
    // find this one gone.
    Done done = std::move(it->second.done);
    drop(id);
    if (done)
        done(outcome);
    sendNext();
}

// Removes a request from all three places without answering it. It does not send the next one;
// finish() does that.
void ControlRelay::drop(std::uint32_t id) {
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    it->second.timer->deleteLater();
    pending_.erase(it);
    std::erase(waiting_, id);
    if (out_ == id)
        out_.reset();
}

bool ControlRelay::reply(std::uint32_t id, const ControlOutcome& outcome) {
    // Only the request that went out can be answered by the controller.
    if (out_ != id)
        return false;
    finish(id, outcome);
    return true;
}

void ControlRelay::callerLeft(const QString& caller) {
    // An empty name means the caller is not known; it would otherwise match every request without
    // a name.
    if (caller.isEmpty())
        return;
    // Only unsent requests are looked at. One that is out stays until it is answered or times out,
    // so out_ is unchanged and sendNext() is not needed.
    std::vector<std::uint32_t> gone;
    for (const std::uint32_t id : waiting_)
        if (pending_.at(id).caller == caller)
            gone.push_back(id);
    // Nobody is left to answer, and nobody wants them done any more.
    for (const std::uint32_t id : gone)
        drop(id);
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
    // The first status counts as a change even when it equals the default values.
    const bool first = !ready_;
    const bool changed = first || !(status == status_);
    status_ = status;
    ready_ = true;
    if (first) {
        // The keys are copied because answerStatusWaiter() erases from the map. ready_ is already
        // set, so a callback that calls status() is answered at once and adds no waiter.
        std::vector<std::uint64_t> waiters;
        for (const auto& [key, waiter] : statusWaiters_)
            waiters.push_back(key);
        for (const std::uint64_t key : waiters)
            answerStatusWaiter(key, false);
        sendNext();
    }
    if (changed)
        emit stateChanged();
}

ControlSnapshot ControlRelay::snapshot() const {
    return snapshotAt(status_, nowMs_());
}

} // namespace kelo
