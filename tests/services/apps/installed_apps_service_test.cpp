#include "apps/installed_apps_service.h"

#include "simulated_running_applications.h"
#include "support/bundle_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::makeBundle;
using test::TempFolder;

std::vector<std::string> names(const std::vector<InstalledApp>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps)
        out.push_back(a.name + (a.running ? " (running)" : ""));
    return out;
}

struct ServiceFixture {
    TempFolder temp;
    fs::path folder = temp.folder("Applications");
    SimulatedRunningApplications running;
    ManualClock clock;
    std::atomic<int> folderQueries = 0;
    InstalledAppsService service{[this] {
                                     ++folderQueries;
                                     return std::vector<fs::path>{folder};
                                 },
                                 running, clock};
};

TEST(InstalledAppsService, AnswersFromTheCacheForFiveSeconds) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* label;
        std::chrono::steady_clock::duration wait;
        bool rescans;
    };
    const Case cases[] = {
        {"at once", 0s, false},
        {"3 s later", 3s, false},
        {"just under 5 s", 5s - 1ns, false},
        {"exactly 5 s", 5s, true},
        {"a minute later", 60s, true},
        // A clock that went back counts as no time passed.
        {"clock went back", -10s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ServiceFixture f;
        makeBundle(f.folder, "Zed.app");
        EXPECT_EQ(names(f.service.installedAndRunning()), Names{"Zed"});

        // An application installed and one started meanwhile.
        makeBundle(f.folder, "Atlas.app");
        f.running.setLocations({f.folder.string() + "/Zed.app"});
        f.clock.advance(c.wait);
        const Names expected = c.rescans ? Names{"Zed (running)", "Atlas"} : Names{"Zed"};
        EXPECT_EQ(names(f.service.installedAndRunning()), expected);
        EXPECT_EQ(f.folderQueries, c.rescans ? 2 : 1);
        EXPECT_EQ(f.running.queries(), c.rescans ? 2 : 1);
    }
}

TEST(InstalledAppsService, TheWindowStartsWhenTheScanIsStored) {
    TempFolder temp;
    const fs::path folder = temp.folder("Applications");
    SimulatedRunningApplications running;
    ManualClock clock;
    // The clock moves 4 s while each scan runs: the list is stored at its end.
    InstalledAppsService service(
        [&] {
            clock.advance(4s);
            return std::vector<fs::path>{folder};
        },
        running, clock);
    service.installedAndRunning();
    clock.advance(4s);
    service.installedAndRunning();
    EXPECT_EQ(running.queries(), 1);
    clock.advance(1s);
    service.installedAndRunning();
    EXPECT_EQ(running.queries(), 2);
}

TEST(InstalledAppsService, CachesAnEmptyListLikeAnyOther) {
    ServiceFixture f;
    EXPECT_TRUE(f.service.installedAndRunning().empty());
    makeBundle(f.folder, "Late.app");
    f.clock.advance(2s);
    EXPECT_TRUE(f.service.installedAndRunning().empty());
    f.clock.advance(3s);
    EXPECT_EQ(f.service.installedAndRunning().size(), 1u);
}

// A running-applications port that blocks its first query until released.
class GatedRunningApplications final : public RunningApplications {
public:
    explicit GatedRunningApplications(std::string firstAnswer)
        : firstAnswer_(std::move(firstAnswer)) {}
    std::vector<std::string> bundleLocations() override {
        std::unique_lock lock(mutex_);
        if (queries_++ == 0) {
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
            return {firstAnswer_};
        }
        return {};
    }
    void waitUntilBlocked() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::string firstAnswer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int queries_ = 0;
    bool entered_ = false;
    bool released_ = false;
};

TEST(InstalledAppsService, DoesNotHoldTheCacheLockWhileScanning) {
    TempFolder temp;
    const fs::path folder = temp.folder("Applications");
    // Only the first, blocked scan sees the application running.
    const fs::path bundle = makeBundle(folder, "Slow.app");
    GatedRunningApplications running(bundle.string());
    ManualClock clock;
    InstalledAppsService service([&] { return std::vector<fs::path>{folder}; }, running, clock);

    auto slowScan = std::async(std::launch::async, [&] { return service.installedAndRunning(); });
    running.waitUntilBlocked();
    // A second call scans on its own while the first is still inside its scan.
    auto overlapping =
        std::async(std::launch::async, [&] { return service.installedAndRunning(); });
    const bool finished = overlapping.wait_for(30s) == std::future_status::ready;
    running.release();
    ASSERT_TRUE(finished) << "the second call waited for the first scan";
    EXPECT_FALSE(overlapping.get().at(0).running);
    EXPECT_TRUE(slowScan.get().at(0).running);
    // The scan that stored last wins.
    EXPECT_TRUE(service.installedAndRunning().at(0).running);
}

TEST(InstalledAppsService, TellsWhetherAnyBundleRunsWithAFreshQueryEachTime) {
    ServiceFixture f;
    f.running.setLocations({"/Applications/Calculator.app", "/Applications/Caf\xC3\xA9.app"});
    struct Case {
        const char* label;
        std::vector<std::string> apps;
        bool expected;
    };
    const Case cases[] = {
        {"the running path", {"/Applications/Calculator.app"}, true},
        {"among others", {"/nope.app", "/Applications/Calculator.app"}, true},
        {"trailing separator", {"/Applications/Calculator.app/"}, false},
        {"other case", {"/Applications/calculator.app"}, false},
        {"decomposed accent is other bytes", {"/Applications/Cafe\xCC\x81.app"}, false},
        {"not a bundle path", {"Calculator"}, false},
        {"empty list", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(f.service.anyRunning(c.apps), c.expected);
    }
    const int before = f.running.queries();
    f.running.setLocations({});
    EXPECT_FALSE(f.service.anyRunning({"/Applications/Calculator.app"}));
    EXPECT_EQ(f.running.queries(), before + 1);
}

} // namespace
} // namespace kelo
