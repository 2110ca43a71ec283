#include "script/script_watchdog.h"

#include <QJSEngine>

namespace kelo {

ScriptWatchdog::ScriptWatchdog(QJSEngine& engine, std::chrono::milliseconds limit)
    : engine_(engine), limit_(limit), thread_([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

// The thread sleeps until the deadline of the entry it found running, not until each entry ends:
// entries come twice a second during a countdown, and a wake-up of this thread for each one was
// about half of the program's wake-ups. Only an entry made while the thread sleeps without a
// deadline wakes it.
void ScriptWatchdog::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (depth_ == 0 || interrupted_) {
            timed_ = false;
            changed_.wait(lock);
            continue;
        }
        const std::uint64_t watched = entry_;
        const auto deadline = deadline_; // a later entry moves deadline_ while this one waits
        timed_ = true;
        if (changed_.wait_until(lock, deadline, [&] { return stopping_; }))
            break;
        // Past the deadline of the entry it waited for: stop that entry if it still runs. A later
        // entry is waited for in the next round, until its own deadline.
        if (depth_ > 0 && entry_ == watched && !interrupted_) {
            interrupted_ = true;
            engine_.setInterrupted(true);
        }
    }
}

ScriptWatchdog::Entry::Entry(ScriptWatchdog& watchdog) : watchdog_(watchdog) {
    {
        std::lock_guard lock(watchdog_.mutex_);
        if (watchdog_.depth_++ > 0)
            return;
        ++watchdog_.entry_;
        watchdog_.deadline_ = std::chrono::steady_clock::now() + watchdog_.limit_;
        // A thread already waiting for an earlier deadline comes back in time for this one.
        if (watchdog_.timed_)
            return;
    }
    watchdog_.changed_.notify_one();
}

ScriptWatchdog::Entry::~Entry() {
    std::lock_guard lock(watchdog_.mutex_);
    if (--watchdog_.depth_ > 0)
        return;
    if (watchdog_.interrupted_) {
        watchdog_.interrupted_ = false;
        watchdog_.engine_.setInterrupted(false);
    }
}

bool ScriptWatchdog::Entry::interrupted() const {
    std::lock_guard lock(watchdog_.mutex_);
    return watchdog_.interrupted_;
}

} // namespace kelo
