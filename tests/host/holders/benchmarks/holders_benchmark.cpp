// Figures for "What keeps this computer awake" with a flood of holders: the list made from
// 10,000 inhibitors with long, hostile texts, and reading 2,000 session manager inhibitors and
// 2,000 power manager inhibitions from the fake desktop services.
#include "holders/dbus_holder_reader.h"
#include "holders/holder_list.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kelo;

namespace {

constexpr int kInhibitors = 10000;
constexpr int kFlood = 2000;

ListedInhibitors hostileListing() {
    ListedInhibitors listed;
    for (int i = 0; i < kInhibitors; ++i) {
        // Every tenth repeats another's reason, so that grouping has work to do.
        const std::string n = std::to_string(i % 10 == 0 ? i - i % 100 : i);
        listed.inhibitors.push_back({"Player\x1b[31m " + n + std::string(900, 'w'),
                                     "Playing\n\xff" + n + std::string(1000, 'y'),
                                     {"sleep", "idle"},
                                     "block"});
    }
    return listed;
}

void BM_ListFromTenThousandInhibitors(benchmark::State& state) {
    const ListedInhibitors listed = hostileListing();
    for (auto _ : state) {
        HolderList list = makeHolderList({{OwnHold::Kind::Run, "", true}}, listed);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ListFromTenThousandInhibitors)->Unit(benchmark::kMillisecond);

// The fake services with a flood of inhibitors held by one other program.
struct FloodedDesktop {
    testing::FakeDesktop desktop{{"--gnome", "--power-manager"}};
    QDBusConnection other = desktop.sessionBus().connect("flood");

    FloodedDesktop() {
        for (int i = 0; i < kFlood; ++i) {
            other.call(QDBusMessage::createMethodCall("org.gnome.SessionManager",
                                                      "/org/gnome/SessionManager",
                                                      "org.gnome.SessionManager", "Inhibit")
                       << QString("app %1").arg(i) << 0u << QString("flood %1").arg(i) << 8u);
            other.call(QDBusMessage::createMethodCall("org.freedesktop.PowerManagement",
                                                      "/org/freedesktop/PowerManagement/Inhibit",
                                                      "org.freedesktop.PowerManagement.Inhibit",
                                                      "Inhibit")
                       << QString("app %1").arg(i) << QString("flood %1").arg(i));
        }
    }
};

void BM_ReadAFloodOfInhibitors(benchmark::State& state) {
    static FloodedDesktop flooded;
    const DBusHolderReader reader(flooded.desktop.systemBus().connect("reader"),
                                  flooded.desktop.sessionBus().connect("reader"));
    std::size_t read = 0;
    for (auto _ : state) {
        const ListedInhibitors listed = reader.read();
        read = listed.inhibitors.size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["inhibitors"] = static_cast<double>(read);
}
BENCHMARK(BM_ReadAFloodOfInhibitors)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
