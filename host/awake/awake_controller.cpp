/*
 * Runs one awake period at a time: start takes the assertions, records when and for how long, and
 * arms a timer; stop, that timer or reset gives them back. The working state changes under mutex_,
 * and each change ends by copying a summary under publishedMutex_, which is what status and
 * isActive read. The order is the same throughout: change the state, publish it, then tell the
 * listener.
 */
#include "awake/awake_controller.h"

#include "awake/rfc2822.h"

#include <unistd.h>

#include <utility>

namespace kelo {

AwakeController::AwakeController(PowerAssertions& assertions, std::unique_ptr<RunTimers> timers,
                                 AwakeEnvironment environment)
    : assertions_(assertions), timers_(std::move(timers)), env_(std::move(environment)) {
    if (!env_.formatTime)
        env_.formatTime = formatRfc2822Local;
    if (env_.pid == 0)
        env_.pid = static_cast<std::uint32_t>(::getpid());
}

AwakeController::~AwakeController() {
    // Timer threads call back into this object: stop them before anything else goes.
    timers_.reset();
}

StartResult AwakeController::start(std::optional<std::uint32_t> duration, bool keepDisplayOn,
                                   WhileRunning whileRunning) {
    std::lock_guard lock(mutex_);
    if (systemAssertion_ && whileRunning == WhileRunning::Refuse)
        return AlreadyRunning{};
    if (!systemAssertion_ && displayAssertion_) {
        if (*displayAssertion_ != 0)
            assertions_.release(*displayAssertion_);
        displayAssertion_.reset();
    }

    const auto created = createRunAssertions(keepDisplayOn);
    if (const auto* code = std::get_if<ReturnCode>(&created))
        return AssertionCreationFailed{*code};
    const RunAssertions taken = std::get<RunAssertions>(created);

    // The new run holds; the old one, if any, is given back only now.
    if (systemAssertion_)
        assertions_.release(*std::exchange(systemAssertion_, std::nullopt));
    // The old run's release codes are dropped: the new run already holds, so start still reports
    // success.
    if (displayAssertion_ && *displayAssertion_ != 0)
        assertions_.release(*std::exchange(displayAssertion_, std::nullopt));
    timers_->cancelAll();

    systemAssertion_ = taken.system;
    if (taken.display != 0)
        displayAssertion_ = taken.display;
    else
        displayAssertion_.reset();
    startTime_ = env_.now();
    duration_ = duration;
    // The timer carries its run's number. If run 3's timer fires while a start is making run 4,
    // stopIfStillRun gets the lock afterwards, sees 4 instead of 3 and leaves the new run alone.
    const std::uint64_t run = ++run_;
    // Without a duration, or with 0, no timer is armed and the run lasts until it is stopped or
    // replaced; the status still shows the 0 as given.
    if (duration && *duration > 0)
        timers_->start(std::chrono::seconds(*duration), [this, run] { stopIfStillRun(run); });
    publishLocked();
    // Replacing a run comes through here too, so the listener can be told twice in a row while the
    // state stays active.
    activityChanged();

    return AwakeStatus{true, env_.pid, duration_, env_.formatTime(*startTime_)};
}

std::variant<AwakeController::RunAssertions, ReturnCode>
AwakeController::createRunAssertions(bool keepDisplayOn) {
    const CreateResult system =
        assertions_.create(AssertionType::PreventUserIdleSystemSleep, kSystemAssertionName);
    if (const auto* code = std::get_if<ReturnCode>(&system))
        return *code;
    RunAssertions taken{std::get<AssertionId>(system), 0};
    if (!keepDisplayOn)
        return taken;
    const CreateResult display =
        assertions_.create(AssertionType::PreventUserIdleDisplaySleep, kDisplayAssertionName);
    if (const auto* code = std::get_if<ReturnCode>(&display)) {
        assertions_.release(taken.system);
        return *code;
    }
    taken.display = std::get<AssertionId>(display);
    return taken;
}

std::optional<AwakeError> AwakeController::stop() {
    std::lock_guard lock(mutex_);
    return stopLocked();
}

// The caller holds mutex_. The run ends here even when a release fails: the failure is only
// reported, and a second stop answers NotRunning.
std::optional<AwakeError> AwakeController::stopLocked() {
    if (!systemAssertion_)
        return NotRunning{};
    std::optional<AwakeError> failure;
    // Emptying the member as the identifier is taken out keeps a later stop or reset from
    // releasing it again.
    const AssertionId systemId = *std::exchange(systemAssertion_, std::nullopt);
    if (const ReturnCode code = assertions_.release(systemId); code != 0)
        failure = AssertionReleaseFailed{systemId, code};
    if (displayAssertion_) {
        const AssertionId displayId = *std::exchange(displayAssertion_, std::nullopt);
        // If both releases fail, the display's failure is the one returned.
        if (const ReturnCode code = assertions_.release(displayId); code != 0)
            failure = AssertionReleaseFailed{displayId, code};
    }
    duration_.reset();
    startTime_.reset();
    timers_->cancelAll();
    publishLocked();
    activityChanged();
    return failure;
}

void AwakeController::stopIfStillRun(std::uint64_t run) {
    std::lock_guard lock(mutex_);
    if (systemAssertion_ && run_ == run)
        stopLocked();
}

AwakeStatus AwakeController::status() {
    std::lock_guard lock(publishedMutex_);
    if (!published_.active)
        return AwakeStatus{};
    std::optional<std::string> starttime;
    if (published_.startTime)
        starttime = env_.formatTime(*published_.startTime);
    return AwakeStatus{true, env_.pid, published_.duration, starttime};
}

bool AwakeController::isActive() {
    std::lock_guard lock(publishedMutex_);
    return published_.active;
}

void AwakeController::publishLocked() {
    // Taken while mutex_ is held, and no method takes the two in the opposite order, so they
    // cannot deadlock.
    std::lock_guard lock(publishedMutex_);
    published_ = Published{systemAssertion_.has_value(), duration_, startTime_};
}

// Unlike stop, this ignores release codes and is no error without a run; the listener hears of it
// only if a run was held.
void AwakeController::reset() {
    std::lock_guard lock(mutex_);
    const bool wasActive = systemAssertion_.has_value();
    if (systemAssertion_ && *systemAssertion_ != 0)
        assertions_.release(*systemAssertion_);
    if (displayAssertion_ && *displayAssertion_ != 0)
        assertions_.release(*displayAssertion_);
    systemAssertion_.reset();
    displayAssertion_.reset();
    duration_.reset();
    startTime_.reset();
    timers_->cancelAll();
    publishLocked();
    if (wasActive)
        activityChanged();
}

void AwakeController::setActivityListener(std::function<void()> listener) {
    // Listener calls run under this lock, so once this returns the previous listener is not
    // running and will not be called again.
    std::lock_guard lock(mutex_);
    activityListener_ = std::move(listener);
}

void AwakeController::activityChanged() {
    if (activityListener_)
        activityListener_();
}

} // namespace kelo
