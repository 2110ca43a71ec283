#pragma once

#include "awake/command_holds.h"
#include "control/control_relay.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace kelo {

// The holds that callers on the bus take for their commands (a bound start), kept in
// CommandHolds apart from the person's run; a caller that holds the power services itself
// (`kelo run`, whose logind lock is its own descriptor) is only listed. A hold lasts exactly while
// its caller stays on the bus (and, when given seconds, no longer than those):
//  - callerLeft() gives back every hold of that caller and withdraws its requests still waiting;
//    a hold granted after its caller left (or after the caller was told it failed) is given back
//    at once, never kept;
//  - a request not carried out within the answer time fails with NotReady and is withdrawn;
//  - at most kMaxWaiting requests wait; one more is refused at once with Busy.
// Taking and giving back run through `offGuiThread`, one at a time on the thread that also
// starts and stops the person's run; `callerPresent` is asked there, after a grant, whether the
// caller is still on the bus (it may have left before its leaving could be watched).
class CallerHolds final : public QObject {
    Q_OBJECT
public:
    using Done = ControlRelay::Done;
    using OffGuiThread = std::function<void(std::function<void()>)>;
    using CallerPresent = std::function<bool(const QString& caller)>;

    static constexpr std::size_t kMaxWaiting = 16;

    CallerHolds(CommandHolds& holds, OffGuiThread offGuiThread, CallerPresent callerPresent,
                std::chrono::milliseconds answerTime = ControlRelay::kAnswerTime,
                QObject* parent = nullptr);
    ~CallerHolds() override;

    // How a caller's command is kept awake.
    struct HoldRequest {
        QString name;
        bool display = false;
        // > 0: also ends after that many seconds.
        std::uint32_t seconds = 0;
        // The caller holds the power services itself (`kelo run`): its command is only listed.
        bool ownHold = false;
    };

    // Takes a hold for `caller`'s command: the system kept awake, and the display with
    // `display`.
    void take(const QString& caller, const HoldRequest& request, Done done);
    void callerLeft(const QString& caller);

    // The commands held for, in the order their holds were granted.
    QStringList names() const;
    // Those of them whose callers hold the power services themselves (`kelo run`), with whether
    // the display is kept on too.
    QList<std::pair<QString, bool>> selfHeld() const;

signals:
    // A hold was granted or given back.
    void changed();

private:
    struct Request {
        QString caller;
        HoldRequest hold;
        Done done;
        QTimer* timer = nullptr;
        // Read on the worker thread: a withdrawn request is not carried out.
        std::shared_ptr<std::atomic<bool>> withdrawn;
    };
    struct Held {
        QString caller;
        QString name;
        bool ownHold = false;
        QTimer* end = nullptr;
        bool display = false;
    };

    void granted(std::uint64_t id, const std::optional<AwakeError>& refusal, bool callerGone);
    void withdraw(std::uint64_t id);
    void release(std::uint64_t id);

    CommandHolds& holds_;
    OffGuiThread offGuiThread_;
    CallerPresent callerPresent_;
    std::chrono::milliseconds answerTime_;
    std::map<std::uint64_t, Request> waiting_;
    std::map<std::uint64_t, Held> held_;
    std::uint64_t lastId_ = 0;
    // Tells work still queued on the worker that this object is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kelo
