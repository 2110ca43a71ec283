// Running checks of desktop entry programs against real processes and a stand-in for /proc.
#include "apps/installed_apps_service.h"
#include "apps/proc_running_applications.h"
#include "support/desktop_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::applicationEntry;
using test::DesktopFixture;

// A real process, ended when the object goes.
class Child {
public:
    explicit Child(std::vector<std::string> arguments, const fs::path& folder = "/") {
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns as soon as the new program replaced the old one, which may be
        // before the kernel shows its arguments.
        const fs::path commandLine = "/proc/" + std::to_string(pid_) + "/cmdline";
        for (int i = 0; i < 500 && pid_ > 0 && test::readFile(commandLine).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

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
    pid_t pid_ = -1;
};

struct Watch {
    DesktopFixture f;
    ProcRunningApplications running;
    ManualClock clock;
    InstalledAppsService service{[] { return std::vector<fs::path>{}; }, running, clock,
                                 [this] { return std::optional(f.environment()); }};
};

TEST(DesktopRunning, AnEntryRunsExactlyWhileItsProgramRuns) {
    struct Case {
        const char* label;
        std::string exec; // PROGRAM stands for the copied executable, LINK for a link to it
        bool viaLink;     // the process is started through the link
    };
    const Case cases[] = {
        {"by name through PATH", "kelo-fixture-app %U", false},
        {"by path, quoted, with arguments", "\"PROGRAM\" --flag %f", false},
        {"through a symbolic link", "LINK", false},
        {"started through the link", "kelo-fixture-app", true},
        {"through env", "env KELO_FIXTURE=1 GDK_BACKEND=x11 kelo-fixture-app", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Watch w;
        const fs::path program = w.f.program("kelo-fixture-app");
        const fs::path link = w.f.temp.path() / "links/fixture-link";
        fs::create_directories(link.parent_path());
        fs::create_symlink(program, link);
        std::string exec = c.exec;
        if (const auto at = exec.find("PROGRAM"); at != std::string::npos)
            exec.replace(at, 7, program.string());
        if (const auto at = exec.find("LINK"); at != std::string::npos)
            exec.replace(at, 4, link.string());
        const std::string entry =
            w.f.entry(w.f.dataHome, "fixture.desktop", applicationEntry("Fixture", exec)).string();
        // Another program, and another copy of the same one elsewhere, are not the entry's.
        const fs::path other = w.f.program(w.f.temp.path() / "elsewhere/kelo-fixture-app");
        Child unrelated({other.string(), "60"});
        ASSERT_TRUE(unrelated.started());
        EXPECT_FALSE(w.service.anyRunning({entry}));

        Child process({(c.viaLink ? link : program).string(), "60"});
        ASSERT_TRUE(process.started());
        EXPECT_TRUE(w.service.anyRunning({entry}));
        const auto apps = w.service.installedAndRunning();
        ASSERT_EQ(apps.size(), 1u);
        EXPECT_TRUE(apps[0].running);
        process.stop();
        EXPECT_FALSE(w.service.anyRunning({entry}));
    }
}

TEST(DesktopRunning, ScriptsMatchByTheScriptTheirInterpreterRuns) {
    Watch w;
    // Short sleeps: a shell that is killed leaves its sleeping child for a second at most.
    const std::string script = "#!/bin/sh\nwhile :; do sleep 1; done\n";
    const fs::path tool = w.f.temp.file("opt/tool/tool.sh", script);
    const fs::path other = w.f.temp.file("opt/other/other.sh", script);
    const fs::path launcher = w.f.bin / "kelo-fixture-tool";
    test::writeFile(launcher, script);
    for (const fs::path& file : {tool, other, launcher})
        fs::permissions(file, fs::perms::owner_all);
    const std::string byInterpreter =
        w.f.entry(w.f.system, "by-interpreter.desktop",
                  applicationEntry("By Interpreter", "sh " + tool.string()))
            .string();
    const std::string byShebang = w.f.entry(w.f.system, "by-shebang.desktop",
                                            applicationEntry("By Shebang", "kelo-fixture-tool"))
                                      .string();
    const std::string relative =
        w.f.entry(w.f.system, "relative.desktop",
                  applicationEntry("Relative", "sh ./tool.sh",
                                   "Path=" + tool.parent_path().string() + "\n"))
            .string();
    const std::string inlineCode =
        w.f.entry(w.f.system, "inline.desktop", applicationEntry("Inline", "sh -c \"sleep 60\""))
            .string();

    // A shell running another script, and shells given code inline, are none of them.
    Child unrelated({"/bin/sh", other.string()});
    // Short sleeps again: a killed shell's child would keep the test's output open.
    Child inlineShell({"/bin/sh", "-c", "while :; do sleep 1; done"});
    ASSERT_TRUE(unrelated.started() && inlineShell.started());
    for (const std::string& entry : {byInterpreter, byShebang, relative, inlineCode})
        EXPECT_FALSE(w.service.anyRunning({entry})) << entry;

    {
        // Run as "sh ./tool.sh" from its folder, as the entry with Path= does.
        Child shell({"/bin/sh", "./tool.sh"}, tool.parent_path());
        ASSERT_TRUE(shell.started());
        EXPECT_TRUE(w.service.anyRunning({byInterpreter}));
        EXPECT_TRUE(w.service.anyRunning({relative}));
        EXPECT_FALSE(w.service.anyRunning({byShebang}));
    }
    {
        // Started by its name: the kernel runs /bin/sh with the script's path.
        Child viaShebang({launcher.string()});
        ASSERT_TRUE(viaShebang.started());
        EXPECT_TRUE(w.service.anyRunning({byShebang}));
        EXPECT_FALSE(w.service.anyRunning({byInterpreter}));
    }
    EXPECT_FALSE(w.service.anyRunning({byShebang, byInterpreter, relative, inlineCode}));
}

TEST(DesktopRunning, ReadsEachWatchedEntryOnlyWhenItChanged) {
    Watch w;
    const fs::path program = w.f.program("kelo-fixture-app");
    const fs::path other = w.f.program("kelo-fixture-other");
    const fs::path entry =
        w.f.entry(w.f.dataHome, "fixture.desktop", applicationEntry("Fixture", "kelo-fixture-app"));
    Child process({other.string(), "60"});
    ASSERT_TRUE(process.started());
    EXPECT_FALSE(w.service.anyRunning({entry.string()}));
    EXPECT_FALSE(w.service.anyRunning({entry.string()}));
    // The scan reads it again (it needs the name and icon) and keeps what it found.
    w.service.installedAndRunning();
    EXPECT_FALSE(w.service.anyRunning({entry.string()}));

    // The user edits the entry to start the other program.
    test::writeFile(entry, applicationEntry("Fixture", "kelo-fixture-other") + "# edited\n");
    EXPECT_TRUE(w.service.anyRunning({entry.string()}));
}

TEST(DesktopRunning, WatchesOnlyEntryFilesOfTheApplicationFolders) {
    Watch w;
    const fs::path program = w.f.program("kelo-fixture-app");
    Child process({program.string(), "60"});
    ASSERT_TRUE(process.started());
    const std::string exec = applicationEntry("Fixture", "kelo-fixture-app");
    const fs::path outside = w.f.temp.file("elsewhere/fixture.desktop", exec);
    const fs::path inside = w.f.entry(w.f.system, "fixture.desktop", exec);
    const std::string apps = (w.f.system / "applications").string();
    EXPECT_TRUE(w.service.anyRunning({inside.string()}));
    for (const std::string& path :
         {outside.string(), apps + "/../../elsewhere/fixture.desktop", apps + "//fixture.desktop",
          apps + "/./fixture.desktop", std::string("fixture.desktop"), apps + "/missing.desktop"})
        EXPECT_FALSE(w.service.anyRunning({path})) << path;
}

// A stand-in for /proc: numbered folders with the links and files the kernel shows.
class FakeProc {
public:
    explicit FakeProc(const fs::path& root) : root_(root) {
        fs::create_directories(root_ / "self/ns");
        fs::create_symlink("mnt:[4026531841]", root_ / "self/ns/mnt");
    }

    void process(const std::string& pid, const std::string& exe,
                 const std::vector<std::string>& commandLine = {}, const std::string& cwd = "/") {
        const fs::path folder = root_ / pid;
        fs::create_directories(folder / "ns");
        fs::create_symlink(exe, folder / "exe");
        fs::create_symlink(cwd, folder / "cwd");
        fs::create_symlink("mnt:[4026531841]", folder / "ns/mnt");
        std::string content;
        for (const std::string& a : commandLine)
            content += a + '\0';
        test::writeFile(folder / "cmdline", content);
    }

    // A sandboxed process: another mount namespace and a root holding .flatpak-info.
    void sandboxed(const std::string& pid, const std::string& exe, const std::string& info) {
        process(pid, exe);
        const fs::path folder = root_ / pid;
        fs::remove(folder / "ns/mnt");
        fs::create_symlink("mnt:[4026532999]", folder / "ns/mnt");
        const fs::path sandboxRoot = root_ / ("root-" + pid);
        fs::create_directories(sandboxRoot);
        test::writeFile(sandboxRoot / ".flatpak-info", info);
        fs::create_directory_symlink(sandboxRoot, folder / "root");
    }

private:
    fs::path root_;
};

TEST(DesktopRunning, MatchesFlatpakSandboxesSnapsAndReplacedExecutables) {
    using Kind = ProgramIdentity::Kind;
    test::TempFolder temp;
    FakeProc proc(temp.path() / "proc");
    proc.process("100", "/usr/lib/firefox-esr/firefox-esr (deleted)");
    proc.process("200", "/snap/spotify/72/usr/share/spotify/spotify");
    // The same ID claimed by a process outside any sandbox does not count.
    proc.process("300", "/usr/bin/fake");
    test::writeFile(temp.path() / "proc/300/.flatpak-info", "[Application]\nname=org.gimp.GIMP\n");
    proc.sandboxed("400", "/app/bin/gnome-calculator",
                   "[Application]\nname=org.gnome.Calculator\nruntime=runtime/x\n");
    proc.sandboxed("500", "/app/bin/broken", "name=org.example.Broken\n");
    proc.process("600", "/usr/bin/python3.11", {"python3", "-s", "/usr/share/app/app.py"}, "/home");
    proc.process("700", "/usr/bin/python3.11", {"python3", "rel.py"}, "/srv/app");
    proc.process("800", "/usr/bin/python3.11", {"python3"});

    proc.process("900", "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium"});

    const std::vector<ProgramIdentity> programs = {
        {Kind::Executable, "/usr/lib/firefox-esr/firefox-esr", {}, {}},
        {Kind::Snap, "spotify", {}, {}},
        {Kind::Snap, "spot", {}, {}},
        {Kind::Flatpak, "org.gnome.Calculator", {}, {}},
        {Kind::Flatpak, "org.gimp.GIMP", {}, {}},
        {Kind::Flatpak, "org.example.Broken", {}, {}},
        {Kind::Script, "/usr/bin/python3.11", "/usr/share/app/app.py", {}},
        {Kind::Script, "/usr/bin/python3.11", "/srv/app/rel.py", {}},
        {Kind::Script, "/usr/bin/python3.11", "", {}},
        {Kind::Script, "/usr/bin/python3.11", "/usr/share/other.py", {}},
        {Kind::Script, "/usr/bin/perl", "/usr/share/app/app.py", {}},
        // A launcher script that ends with "exec" of the program named like it.
        {Kind::Script, "/usr/bin/dash", "/usr/bin/chromium", "chromium"},
        {Kind::Script, "/usr/bin/dash", "/usr/bin/chromium", {}},
    };
    ProcRunningApplications running(temp.path() / "proc");
    const RunningSnapshot snapshot = running.snapshot(programs);
    EXPECT_EQ(snapshot.programsRunning,
              (std::vector<bool>{true, true, false, true, false, false, true, true, true, false,
                                 false, true, false}));
    EXPECT_TRUE(snapshot.bundleLocations.empty());
}

} // namespace
} // namespace kelo
