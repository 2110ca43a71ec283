#pragma once

#include "awake/awake_types.h"
#include "awake/power_assertions.h"
#include "awake/run_timers.h"

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace kelo {

inline constexpr const char* kSystemAssertionName = "Kelo - Keep System Awake";
inline constexpr const char* kDisplayAssertionName = "Kelo - Keep Display Awake";

// What the controller reads from the outside world; tests replace the clock and the pid.
struct AwakeEnvironment {
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
    std::function<std::string(std::time_t)> formatTime; // defaults to local RFC 2822
    std::uint32_t pid = 0;                              // defaults to the own pid
};

using StartResult = std::variant<AwakeStatus, AwakeError>;

// What a start does while a run is held: refuse, or take the new run's assertions first and only
// then give back the old run's, so the computer is never left unheld between the two and a
// refused start leaves the old run exactly as it was.
enum class WhileRunning { Refuse, Replace };

// The process-wide awake state: which assertions are held, since when and for how long.
// Every operation holds the state lock for its whole run, including the assertion calls; the
// questions (status, isActive) read what the last finished operation published, so they never
// wait on a slow power service.
class AwakeController {
public:
    AwakeController(PowerAssertions& assertions, std::unique_ptr<RunTimers> timers,
                    AwakeEnvironment environment = {});
    ~AwakeController();
    AwakeController(const AwakeController&) = delete;
    AwakeController& operator=(const AwakeController&) = delete;

    StartResult start(std::optional<std::uint32_t> duration, bool keepDisplayOn,
                      WhileRunning whileRunning = WhileRunning::Refuse);
    std::optional<AwakeError> stop();
    AwakeStatus status();
    bool isActive();
    void reset();
    // Called whenever the state turns active or inactive, under the state lock: it must not
    // call back into the controller. Empty to stop the calls.
    void setActivityListener(std::function<void()> listener);

private:
    std::optional<AwakeError> stopLocked();
    // A run's assertions; display 0 = none (identifiers are never 0).
    struct RunAssertions {
        AssertionId system = 0;
        AssertionId display = 0;
    };
    // The run's assertions, or the code of the first refusal with nothing left held.
    std::variant<RunAssertions, ReturnCode> createRunAssertions(bool keepDisplayOn);
    void stopIfStillRun(std::uint64_t run);
    void activityChanged();
    // Copies the state for the questions; under the state lock.
    void publishLocked();

    PowerAssertions& assertions_;
    std::unique_ptr<RunTimers> timers_;
    AwakeEnvironment env_;

    std::mutex mutex_;
    std::optional<AssertionId> systemAssertion_;
    std::optional<AssertionId> displayAssertion_;
    std::optional<std::uint32_t> duration_;
    std::optional<std::time_t> startTime_;
    // Counts started runs, so a run timer only ends the run that started it.
    std::uint64_t run_ = 0;
    std::function<void()> activityListener_;

    struct Published {
        bool active = false;
        std::optional<std::uint32_t> duration;
        std::optional<std::time_t> startTime;
    };
    std::mutex publishedMutex_;
    Published published_;
};

} // namespace kelo
