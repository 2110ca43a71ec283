#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class QJSEngine;

namespace kelo {

// Stops a script that does not come back: while the engine's thread is inside the script (one
// Entry, nested entries counting as the outer one), a thread of its own interrupts the engine
// once `limit` has passed (QJSEngine::setInterrupted), so the script throws and the event loop
// goes on. The interruption is lifted when the outermost Entry ends; Entry::interrupted() says
// whether it happened. Entries are made on the engine's thread only.
class ScriptWatchdog {
public:
    ScriptWatchdog(QJSEngine& engine, std::chrono::milliseconds limit);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    class Entry {
    public:
        explicit Entry(ScriptWatchdog& watchdog);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // Whether the script was stopped during this entry (for the outermost one, so far).
        bool interrupted() const;

    private:
        ScriptWatchdog& watchdog_;
    };

    std::chrono::milliseconds limit() const { return limit_; }

private:
    void watch();

    QJSEngine& engine_;
    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int depth_ = 0;
    std::uint64_t entry_ = 0; // counts outermost entries, so a late wake-up finds a new one
    bool interrupted_ = false;
    bool stopping_ = false;
    bool timed_ = false; // the thread waits for a deadline, and so needs no wake-up for an entry
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};

} // namespace kelo
