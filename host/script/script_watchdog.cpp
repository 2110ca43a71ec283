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

void ScriptWatchdog::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (depth_ == 0 || interrupted_) {
            changed_.wait(lock);
            continue;
        }
        const std::uint64_t watched = entry_;
        if (changed_.wait_until(lock, deadline_,
                                [&] { return stopping_ || depth_ == 0 || entry_ != watched; }))
            continue;
        // Still the same entry, past its time; set under the lock, so the entry cannot end
        // between the check and the interruption.
        interrupted_ = true;
        engine_.setInterrupted(true);
    }
}

ScriptWatchdog::Entry::Entry(ScriptWatchdog& watchdog) : watchdog_(watchdog) {
    {
        std::lock_guard lock(watchdog_.mutex_);
        if (watchdog_.depth_++ > 0)
            return;
        ++watchdog_.entry_;
        watchdog_.deadline_ = std::chrono::steady_clock::now() + watchdog_.limit_;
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
