// Figures for the system services: scanning 1,000 bundles cold and cached, are_apps_running
// with 20 paths, and converting an ic12 file and a 128-pixel run-length encoded file.
#include "apps/installed_apps_service.h"
#include "icons/icns_to_png.h"
#include "linux/proc_running_applications.h"
#include "support/bundle_fixture.h"
#include "support/icns_fixture.h"
#include "support/info_plist.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_ScanColdThousandBundles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCachedThousandBundles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreAppsRunningTwentyPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertIc12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertRle128)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
