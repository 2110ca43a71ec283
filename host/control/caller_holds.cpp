/*
 * Carries each hold through two maps: a request sits in waiting_ until the worker has dealt with
 * it, then moves to held_ under the same id until its time ends or its caller leaves. The worker
 * never touches the maps; it works on captured copies and on CommandHolds, and reports back
 * through a queued call to granted(). The id ties together the map entries, the timers and the
 * hold in CommandHolds, so a timeout or grant that comes too late finds no entry and is recognised
 * as such.
 */
#include "control/caller_holds.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace kelo {

namespace {
const char* const kBusyMessage = "Kelo has too many requests waiting; try again later";
const char* const kNotReadyMessage = "the power services did not answer in time";

std::string refusalText(const AwakeError& error) {
    if (const auto* failed = std::get_if<AssertionCreationFailed>(&error))
        return "the power services refused to keep the computer awake (code " +
               std::to_string(failed->code) + ")";
    return "the power services refused to keep the computer awake (" + toJson(error) + ")";
}
} // namespace

CallerHolds::CallerHolds(CommandHolds& holds, OffGuiThread offGuiThread,
                         CallerPresent callerPresent, std::chrono::milliseconds answerTime,
                         QObject* parent)
    : QObject(parent), holds_(holds), offGuiThread_(std::move(offGuiThread)),
      callerPresent_(std::move(callerPresent)), answerTime_(answerTime) {}

// Results from the worker are posted to the application object, so Qt would not discard them along
// with this one; the flag makes them do nothing. It does not cover CommandHolds, which queued work
// uses by reference and which must outlive that work.
CallerHolds::~CallerHolds() {
    *alive_ = false;
}

void CallerHolds::take(const QString& caller, const HoldRequest& hold, Done done) {
    // Refused before an id or timer exists, so nothing needs undoing: with 16 waiting, the 17th is
    // answered from within this call.
    if (waiting_.size() >= kMaxWaiting) {
        if (done)
            done({ControlFailure::Busy, kBusyMessage});
        return;
    }
    const std::uint64_t id = ++lastId_;
    Request request{caller, hold, std::move(done), new QTimer(this),
                    std::make_shared<std::atomic<bool>>(false)};
    request.timer->setSingleShot(true);
    connect(request.timer, &QTimer::timeout, this, [this, id] {
        const auto it = waiting_.find(id);
        if (it == waiting_.end())
            return;
        // The callback is moved out first because withdraw() erases the entry that owns it, and it
        // runs last, when the maps are already settled.
        Done late = std::move(it->second.done);
        withdraw(id);
        if (late)
            late({ControlFailure::NotReady, kNotReadyMessage});
    });
    request.timer->start(answerTime_);
    // Copied before the move below empties `request`. Map entry and worker share the flag, so it
    // outlives the entry.
    const auto withdrawn = request.withdrawn;
    waiting_.emplace(id, std::move(request));

    offGuiThread_([&holds = holds_, present = callerPresent_, alive = std::weak_ptr<bool>(alive_),
                   self = this, id, caller, name = hold.name.toStdString(), display = hold.display,
                   ownHold = hold.ownHold, withdrawn] {
        if (*withdrawn)
            return;
        std::optional<AwakeError> refusal;
        if (!ownHold)
            refusal = holds.take(id, name, display);
        bool callerGone = false;
        // Asked again after the grant, since the caller may have left or timed out while take()
        // ran. The hold is then released right here, and callerGone tells granted() not to release
        // it a second time.
        if (!refusal && (*withdrawn || (present && !present(caller)))) {
            if (!ownHold)
                holds.release(id);
            callerGone = true;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, self, id, refusal, callerGone] {
                // Checked on the GUI thread, where this object is deleted too.
                if (const auto live = alive.lock(); live && *live)
                    self->granted(id, refusal, callerGone);
            },
            Qt::QueuedConnection);
    });
}

void CallerHolds::granted(std::uint64_t id, const std::optional<AwakeError>& refusal,
                          bool callerGone) {
    const auto it = waiting_.find(id);
    // This happens when the request is withdrawn after the worker's last look at the flag but
    // before this queued call runs.
    if (it == waiting_.end()) {
        // Withdrawn while it was being taken: what was granted goes back at once (releasing
        // a listed-only hold finds nothing).
        if (!refusal && !callerGone)
            offGuiThread_([&holds = holds_, id] { holds.release(id); });
        return;
    }
    Request request = std::move(it->second);
    waiting_.erase(it);
    request.timer->deleteLater();
    if (callerGone)
        return; // nobody to answer
    if (refusal) {
        if (request.done)
            request.done({ControlFailure::StartFailed, refusalText(*refusal)});
        return;
    }
    Held held{request.caller, request.hold.name, request.hold.ownHold, nullptr,
              request.hold.display};
    // The time counts from the grant, not from the request: 60 seconds granted 3 seconds after
    // asking end 63 seconds after asking.
    if (request.hold.seconds > 0) {
        held.end = new QTimer(this);
        held.end->setSingleShot(true);
        connect(held.end, &QTimer::timeout, this, [this, id] { release(id); });
        held.end->start(std::chrono::seconds(request.hold.seconds));
    }
    // Stored before the signal and the answer, so whoever reads names() in response already sees
    // the new hold.
    held_.emplace(id, std::move(held));
    emit changed();
    if (request.done)
        request.done({});
}

// Does not call `done`: a caller that left gets no answer, and the timeout handler has taken the
// callback out beforehand.
void CallerHolds::withdraw(std::uint64_t id) {
    const auto it = waiting_.find(id);
    if (it == waiting_.end())
        return;
    *it->second.withdrawn = true;
    it->second.timer->deleteLater();
    waiting_.erase(it);
}

void CallerHolds::release(std::uint64_t id) {
    const auto it = held_.find(id);
    if (it == held_.end())
        return;
    // deleteLater() rather than delete, because this may be running inside that timer's own
    // timeout signal.
    if (it->second.end)
        it->second.end->deleteLater();
    const bool ownHold = it->second.ownHold;
    held_.erase(it);
    if (!ownHold)
        offGuiThread_([&holds = holds_, id] { holds.release(id); });
    emit changed();
}

// Ids are collected before acting on them, since withdraw() and release() erase from the very maps
// being walked.
void CallerHolds::callerLeft(const QString& caller) {
    std::vector<std::uint64_t> requests;
    for (const auto& [id, request] : waiting_)
        if (request.caller == caller)
            requests.push_back(id);
    for (const std::uint64_t id : requests)
        withdraw(id);
    std::vector<std::uint64_t> held;
    for (const auto& [id, hold] : held_)
        if (hold.caller == caller)
            held.push_back(id);
    for (const std::uint64_t id : held)
        release(id);
}

QStringList CallerHolds::names() const {
    QStringList names;
    for (const auto& [id, hold] : held_)
        names.append(hold.name);
    return names;
}

QList<std::pair<QString, bool>> CallerHolds::selfHeld() const {
    QList<std::pair<QString, bool>> held;
    for (const auto& [id, hold] : held_)
        if (hold.ownHold)
            held.append({hold.name, hold.display});
    return held;
}

} // namespace kelo
