#include "apps/proc_running_applications.h"

#include "apps/app_scanner.h"
#include "apps/installed_apps_service.h"
#include "support/bundle_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::makeBundle;
using test::TempFolder;

TEST(ProcRunningApplications, TakesTheInnermostBundleFolderHoldingTheExecutable) {
    struct Case {
        const char* executable;
        std::optional<std::string> bundle;
    };
    const Case cases[] = {
        {"/Applications/Zoom.app/Contents/MacOS/zoom", "/Applications/Zoom.app"},
        {"/opt/My.Tool.app/bin/tool", "/opt/My.Tool.app"},
        {"/Outer.app/Contents/Helpers/Inner.app/Contents/MacOS/helper",
         "/Outer.app/Contents/Helpers/Inner.app"},
        {"/Top.app/run", "/Top.app"},
        {"/home/ada/.Hidden.app/x", "/home/ada/.Hidden.app"},
        // The executable's own name does not make a bundle.
        {"/usr/bin/tool.app", std::nullopt},
        {"/usr/bin/sleep", std::nullopt},
        {"/opt/Foo.APP/Contents/MacOS/foo", std::nullopt},
        {"/opt/.app/Contents/MacOS/foo", std::nullopt},
        {"/opt/Foo.app.old/foo", std::nullopt},
        {"relative/Foo.app/foo", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(bundleOfExecutable(c.executable), c.bundle);
    }
}

TEST(ProcRunningApplications, ReadsEveryProcessExecutableLink) {
    // A stand-in for /proc: numbered folders with an "exe" link; the links need not resolve.
    TempFolder temp;
    const fs::path proc = temp.folder("proc");
    const auto process = [&](const std::string& pid, const std::string& exe) {
        fs::create_directories(proc / pid);
        fs::create_symlink(exe, proc / pid / "exe");
    };
    process("1", "/usr/lib/systemd/systemd");
    process("200", "/Applications/Mail.app/Contents/MacOS/Mail");
    process("201", "/Applications/Mail.app/Contents/MacOS/Mail");
    process("300", "/Apps/Caf\xE9.app/Contents/MacOS/cafe");
    process("self", "/Applications/Self.app/Contents/MacOS/self");
    fs::create_directories(proc / "2"); // a kernel thread has no executable
    fs::create_directories(proc / "400");
    test::writeFile(proc / "400/exe", "not a link");

    ProcRunningApplications running(proc);
    std::vector<std::string> locations = running.bundleLocations();
    std::sort(locations.begin(), locations.end());
    EXPECT_EQ(locations,
              (std::vector<std::string>{"/Applications/Mail.app", "/Applications/Mail.app",
                                        "/Apps/Caf\xEF\xBF\xBD.app"}));
    EXPECT_TRUE(ProcRunningApplications(temp.path() / "missing").bundleLocations().empty());
}

// A real process started from a fixture bundle's Contents/MacOS folder.
class RunningBundle {
public:
    explicit RunningBundle(const fs::path& bundle) {
        const fs::path macos = bundle / "Contents/MacOS";
        fs::create_directories(macos);
        executable_ = macos / "sleeper";
        fs::copy_file("/bin/sleep", executable_);
        fs::permissions(executable_, fs::perms::owner_all);
        std::string program = executable_.string();
        std::string seconds = "60";
        char* argv[] = {program.data(), seconds.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = -1;
    }
    ~RunningBundle() { stop(); }
    RunningBundle(const RunningBundle&) = delete;
    RunningBundle& operator=(const RunningBundle&) = delete;

    bool started() const { return pid_ > 0; }
    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    fs::path executable_;
    pid_t pid_ = -1;
};

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(ProcRunningApplications, ReportsAProcessStartedFromAFixtureBundle) {
    TempFolder temp;
    const fs::path applications = temp.folder("Applications");
    const fs::path bundle = makeBundle(applications, "Sleeper.app");
    makeBundle(applications, "Idle.app");
    ProcRunningApplications running;
    ASSERT_FALSE(contains(running.bundleLocations(), bundle.string()));

    RunningBundle process(bundle);
    ASSERT_TRUE(process.started());
    // posix_spawn returns after the exec, so the process shows its executable at once.
    EXPECT_TRUE(contains(running.bundleLocations(), bundle.string()));

    ManualClock clock;
    InstalledAppsService service([&] { return std::vector<fs::path>{applications}; }, running,
                                 clock);
    const auto apps = service.installedAndRunning();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].path, bundle.string());
    EXPECT_TRUE(apps[0].running);
    EXPECT_FALSE(apps[1].running);
    EXPECT_TRUE(service.anyRunning({bundle.string()}));
    EXPECT_FALSE(service.anyRunning({bundle.string() + "/"}));
    EXPECT_FALSE(service.anyRunning({(applications / "Idle.app").string()}));

    process.stop();
    EXPECT_FALSE(service.anyRunning({bundle.string()}));
    // The cached scan keeps the state it saw until it expires.
    EXPECT_TRUE(service.installedAndRunning()[0].running);
    clock.advance(std::chrono::seconds(5));
    EXPECT_FALSE(service.installedAndRunning()[0].running);
}

} // namespace
} // namespace kelo
