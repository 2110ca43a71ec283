// Figures for the system services: scanning 1,000 bundles cold and cached, are_apps_running
// with 20 paths, and converting an ic12 file and a 128-pixel run-length encoded file; for
// desktop entries, scanning 500 of them with their icons cold, and are_apps_running of 20
// watched entries against 500 processes.
#include "apps/installed_apps_service.h"
#include "apps/proc_running_applications.h"
#include "icons/icns_to_png.h"
#include "support/bundle_fixture.h"
#include "support/desktop_fixture.h"
#include "support/icns_fixture.h"
#include "support/info_plist.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace kelo;
using namespace kelo::test;

namespace {

constexpr int kBundles = 1000;

// Built once: 1,000 bundles with XML and binary Info.plist files, alternating, and two icons.
struct Fixture {
    TempFolder temp;
    fs::path applications = temp.folder("Applications");
    fs::path ic12File;
    fs::path rle128File;

    Fixture() {
        for (int i = 0; i < kBundles; ++i) {
            const std::string icon = "Icon" + std::to_string(i);
            makeBundle(applications, "App " + std::to_string(i) + ".app",
                       i % 2 == 0 ? xmlInfoPlist(icon) : binaryInfoPlist(icon));
        }
        ic12File = temp.file("ic12.icns", toString(IcnsBuilder()
                                                       .add("ic07", solidPng(128, 128))
                                                       .add("ic12", solidPng(64, 64))
                                                       .add("ic13", solidPng(256, 256))
                                                       .build()));
        Bytes rle = {0, 0, 0, 0};
        const Bytes packed = packRle24(samplePlanarColour(128));
        rle.insert(rle.end(), packed.begin(), packed.end());
        rle128File = temp.file(
            "it32.icns",
            toString(IcnsBuilder().add("it32", rle).add("t8mk", sampleMask(128)).build()));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void scanColdOrCached(benchmark::State& state, bool cold) {
    Fixture& f = fixture();
    ProcRunningApplications running;
    ManualClock clock;
    InstalledAppsService service([&] { return std::vector<fs::path>{f.applications}; }, running,
                                 clock);
    service.installedAndRunning();
    for (auto _ : state) {
        if (cold)
            clock.advance(std::chrono::seconds(10)); // past the cache window: a full scan
        auto apps = service.installedAndRunning();
        if (apps.size() != kBundles)
            state.SkipWithError("wrong bundle count");
        benchmark::DoNotOptimize(apps);
    }
    state.SetItemsProcessed(state.iterations() * kBundles);
}

void BM_ScanColdThousandBundles(benchmark::State& state) {
    scanColdOrCached(state, true);
}
void BM_ScanCachedThousandBundles(benchmark::State& state) {
    scanColdOrCached(state, false);
}

void BM_AreAppsRunningTwentyPaths(benchmark::State& state) {
    ProcRunningApplications running;
    ManualClock clock;
    InstalledAppsService service([] { return std::vector<fs::path>{}; }, running, clock);
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back("/Applications/Watched " + std::to_string(i) + ".app");
    for (auto _ : state)
        benchmark::DoNotOptimize(service.anyRunning(paths));
}

void convert(benchmark::State& state, const fs::path& file) {
    for (auto _ : state) {
        const IconConversion answer = icnsFileToPngBase64(file);
        if (!answer.ok)
            state.SkipWithError(answer.text.c_str());
        benchmark::DoNotOptimize(answer);
    }
}

void BM_ConvertIc12(benchmark::State& state) {
    convert(state, fixture().ic12File);
}
void BM_ConvertRle128(benchmark::State& state) {
    convert(state, fixture().rle128File);
}

constexpr int kEntries = 500;
constexpr int kPrograms = 20;
constexpr int kProcesses = 500;
constexpr int kWatched = 20;

// A desktop like a full Debian one: 500 entries with translated names, programs (binaries and
// Python scripts) in PATH, an icon theme of 60 folders and 4,000 icons over hicolor, which holds
// each application's icon at several sizes; and a stand-in for /proc with 500 processes.
struct DesktopBench {
    test::DesktopFixture f;
    fs::path proc = f.temp.folder("proc");
    std::vector<std::string> watched;

    DesktopBench() {
        test::writeFile(f.temp.folder("home/.config/gtk-3.0") / "settings.ini",
                        "[Settings]\ngtk-icon-theme-name=Fancy\n");
        std::vector<std::string> fancyFolders;
        for (const char* size : {"16", "22", "24", "32", "48", "64"})
            for (const char* context : {"actions", "apps", "categories", "devices", "emblems",
                                        "mimetypes", "places", "status", "legacy", "ui"})
                fancyFolders.push_back(std::string(size) + "x" + size + "/" + context + ":" + size +
                                       ":Fixed");
        f.theme(f.system, "Fancy", fancyFolders, "hicolor");
        for (int i = 0; i < 4000; ++i) {
            const std::string folder =
                fancyFolders[static_cast<std::size_t>(i) % fancyFolders.size()];
            f.icon(f.system, "Fancy/" + folder.substr(0, folder.find(':')) + "/filler-" +
                                 std::to_string(i) + ".png");
        }
        f.theme(f.system, "hicolor",
                {"16x16/apps:16:Threshold", "32x32/apps:32:Threshold", "48x48/apps:48:Threshold",
                 "64x64/apps:64:Threshold", "128x128/apps:128:Threshold",
                 "256x256/apps:256:Threshold", "scalable/apps:128:Scalable"});
        for (int p = 0; p < kPrograms; ++p) {
            if (p % 5 == 4) {
                const fs::path script = f.bin / ("tool-" + std::to_string(p));
                test::writeFile(script, "#!/usr/bin/env python3\nprint()\n");
                fs::permissions(script, fs::perms::owner_all);
            } else {
                f.program("program-" + std::to_string(p));
            }
        }
        std::string translations;
        for (const char* language : {"ar", "cs", "de", "es", "fi", "fr", "it", "ja", "nl", "pl",
                                     "pt_BR", "ru", "sv", "tr", "uk", "zh_CN"})
            translations += std::string("Name[") + language + "]=Application (" + language +
                            ")\nComment[" + language + "]=Does useful things\n";
        for (int i = 0; i < kEntries; ++i) {
            const std::string id = "app-" + std::to_string(i);
            for (const char* size : {"16x16", "48x48", "128x128", "256x256"})
                f.icon(f.system, std::string("hicolor/") + size + "/apps/" + id + ".png");
            const int p = i % kPrograms;
            const std::string program =
                p % 5 == 4 ? "tool-" + std::to_string(p) : "program-" + std::to_string(p);
            const fs::path entry = f.entry(
                f.system, id + ".desktop",
                test::applicationEntry(
                    "Application " + std::to_string(i), program + " --new-window %U",
                    translations + "Icon=" + id + "\nCategories=Utility;\nStartupNotify=true\n"));
            if (static_cast<int>(watched.size()) < kWatched && i % 7 == 3)
                watched.push_back(entry.string());
        }
        // Processes: binaries elsewhere, Python scripts, kernel threads without an executable.
        for (int pid = 1; pid <= kProcesses; ++pid) {
            const fs::path folder = proc / std::to_string(pid);
            fs::create_directories(folder / "ns");
            fs::create_symlink("mnt:[4026531841]", folder / "ns/mnt");
            // Arguments end with a NUL each, as the kernel shows them.
            std::string commandLine;
            const auto argument = [&](const std::string& text) {
                commandLine += text;
                commandLine += '\0';
            };
            if (pid % 10 == 0) {
                fs::create_symlink("/usr/bin/python3.11", folder / "exe");
                argument("python3");
                argument("/usr/lib/other/script-" + std::to_string(pid));
            } else if (pid % 10 != 1) {
                fs::create_symlink("/usr/lib/daemon-" + std::to_string(pid) + "/daemon",
                                   folder / "exe");
                argument("daemon");
            }
            fs::create_symlink("/", folder / "cwd");
            test::writeFile(folder / "cmdline", commandLine);
        }
    }
};

DesktopBench& desktopBench() {
    static DesktopBench d;
    return d;
}

void BM_ScanColdFiveHundredEntries(benchmark::State& state) {
    DesktopBench& d = desktopBench();
    ProcRunningApplications running;
    ManualClock clock;
    InstalledAppsService service([] { return std::vector<fs::path>{}; }, running, clock,
                                 [&] { return std::optional(d.f.environment()); });
    for (auto _ : state) {
        clock.advance(std::chrono::seconds(10));
        auto apps = service.installedAndRunning();
        if (apps.size() != kEntries || !apps.front().icon)
            state.SkipWithError("wrong entry count or no icon");
        benchmark::DoNotOptimize(apps);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// Against the stand-in for /proc, or the machine's own.
void areEntriesRunning(benchmark::State& state, const fs::path& procRoot) {
    DesktopBench& d = desktopBench();
    ProcRunningApplications running(procRoot);
    ManualClock clock;
    InstalledAppsService service([] { return std::vector<fs::path>{}; }, running, clock,
                                 [&] { return std::optional(d.f.environment()); });
    if (d.watched.size() != kWatched)
        state.SkipWithError("wrong watched count");
    service.anyRunning(d.watched); // the first check reads the entries
    for (auto _ : state)
        benchmark::DoNotOptimize(service.anyRunning(d.watched));
}

void BM_AreAppsRunningTwentyEntriesFiveHundredProcesses(benchmark::State& state) {
    areEntriesRunning(state, desktopBench().proc);
}

void BM_AreAppsRunningTwentyEntriesThisMachine(benchmark::State& state) {
    areEntriesRunning(state, "/proc");
}

} // namespace

BENCHMARK(BM_ScanColdFiveHundredEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreAppsRunningTwentyEntriesFiveHundredProcesses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreAppsRunningTwentyEntriesThisMachine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanColdThousandBundles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCachedThousandBundles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreAppsRunningTwentyPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertIc12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertRle128)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
