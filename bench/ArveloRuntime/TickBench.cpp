// SPDX-License-Identifier: MIT
// TickBench.cpp: the beat's pass when nothing changed, on a simulated display with 12, 48 and
// 200 arranged windows (most of them parked at 200) (its own cost, without the scan); on a
// desktop of xlogo windows as the X11 backend sees one (a process per window, process ids and
// window numbers of X11's sizes, parked windows minimised), at 20, 200 and 500 windows, a beat's
// interval when nothing happened (the beat's timer rests: nothing runs) and the beat
// after news that changed nothing a scan reads (a button pressed, a property of no window of
// the table: refresh, the last scan taken again, its merge, the pass and the diagnostics); and
// the overflow-tab search of a crowded display where one window does not fit.
#include "Arvelo/Coordinator/Coordinator.h"
#include "CoordinatorTestAccess.h"
#include "Platform/Sim/Desktop.h"
#include "Platform/WindowList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The simulated window list with a change stamp and a news stamp that stand while the test
// leaves them, as the X11 backend's do while no event arrives: a beat takes its last scan again
// instead of reading, or does nothing at all. News is told as the X11 backend tells it
// (newsArrived with each batch of events).
class StillWindowList : public platform::WindowList {
public:
    explicit StillWindowList(std::shared_ptr<platform::WindowList> inner) : inner_(std::move(inner)) {
        appeared_ = inner_->windowDidAppear.connect([this] { windowDidAppear.notify(); });
        closed_ = inner_->windowDidClose.connect([this](std::uint32_t number) { windowDidClose.notify(number); });
    }
    std::vector<platform::WindowInfo> windows(const platform::WindowListOptions& options) override {
        return inner_->windows(options);
    }
    platform::WindowListRead readWindows(const platform::WindowListOptions& options) override {
        return inner_->readWindows(options);
    }
    platform::WindowLookup lookUp(std::uint32_t number) override { return inner_->lookUp(number); }
    std::optional<platform::Subscription> watch(std::uint32_t number, std::function<void()> onChange) override {
        return inner_->watch(number, std::move(onChange));
    }
    std::optional<std::uint64_t> changeStamp() override { return stamp; }
    std::optional<std::uint64_t> newsStamp() override { return stamp + news; }
    // News came: the stamp moves and readers are told.
    void tellNews() {
        ++news;
        newsArrived.notify();
    }

    std::uint64_t stamp = 1;
    std::uint64_t news = 0;

private:
    std::shared_ptr<platform::WindowList> inner_;
    platform::Subscription appeared_;
    platform::Subscription closed_;
};

// How the desktop is laid out: one application for every window, or one application per window
// as on an X11 desktop of xlogo windows. There every window's key ("<pid>:<number>:<hash>")
// is as long as X11's process ids and window numbers make it (too long to be kept inside a
// string without its own allocation, as the simulated desktop's small numbers are), and a
// parked window is minimised as well.
enum class Clients { oneApplication, xlogo };

struct Arranged {
    // `stamped`: the window list has a change stamp.
    explicit Arranged(int windows, Clients clients = Clients::oneApplication, bool stamped = false) {
        desktop.clock().setRunsBackgroundAutomatically(true);
        desktop.addDisplay("Main", {2560, 1440});
        const bool xlogo = clients == Clients::xlogo;
        // An application without windows is asked again every scan: none is left running.
        std::optional<platform::sim::AppHandle> app;
        if (!xlogo) app = desktop.launch("org.example.App", "App");
        for (int w = 0; w < windows; ++w) {
            const arvelo::Rect frame{10.0 * w, 10.0 * w, 800, 600};
            if (app) {
                app->openWindow("Window " + std::to_string(100 + w), frame);
                continue;
            }
            // X11 gives each client a range of window numbers of its own (0x200000 apart).
            platform::sim::App client;
            client.pid = 31000 + 7 * w;
            client.applicationID = "xlogo";
            client.name = "xlogo";
            platform::sim::WindowSpec spec;
            spec.title = "xlogo";
            spec.frame = frame;
            spec.number = 0x1000001u + 0x200000u * static_cast<std::uint32_t>(w);
            desktop.launch(std::move(client)).openWindow(spec);
        }
        auto services = desktop.services();
        if (stamped) {
            list = std::make_shared<StillWindowList>(services.windowList);
            services.windowList = list;
        }
        desktop.world().offScreenWindowsStayInSight = xlogo;
        // The desktop tells when windows drew (X11's Damage): pictures nobody drew over are
        // not taken again.
        desktop.world().drawStamp = 0;
        coordinator = arvelo::Coordinator::make(services, false, true, desktop.temporaryFolder() / "state");
        desktop.advance(5);  // arranged, placed and checked
        if (list) {
            ++list->stamp;  // whatever the arrangement changed is read once more
            desktop.advance(5);
        }
    }
    platform::sim::Desktop desktop;
    std::shared_ptr<StillWindowList> list;
    std::shared_ptr<arvelo::Coordinator> coordinator;
};

void quietTick(benchmark::State& state) {
    Arranged scene(static_cast<int>(state.range(0)));
    const int revision = arvelo::CoordinatorTestAccess::activity(*scene.coordinator).layoutRevision;
    for (auto _ : state) {
        arvelo::CoordinatorTestAccess::processTick(*scene.coordinator);
        state.PauseTiming();
        scene.desktop.calls().clear();
        state.ResumeTiming();
    }
    if (arvelo::CoordinatorTestAccess::activity(*scene.coordinator).layoutRevision != revision)
        state.SkipWithError("the quiet tick applied a layout");
}
BENCHMARK(quietTick)->Arg(12)->Arg(48)->Arg(200)->Unit(benchmark::kMicrosecond);

// One beat of the clock while nothing changes, with everything it starts. Not inlined, so that
// a profiler can count it alone: valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*oneQuietBeat*' ArveloRuntimeBench --benchmark_filter=quietBeat/200
[[gnu::noinline]] void oneQuietBeat(platform::sim::Desktop& desktop) {
    desktop.advance(arvelo::Coordinator::kBeatInterval);
}

// The desktop's windows, how many are arranged and parked, whether the beats ran their ticks, and
// whether the beat's timer rests at the end.
void count(benchmark::State& state, const Arranged& scene, int revision, std::uint64_t ticks) {
    if (arvelo::CoordinatorTestAccess::activity(*scene.coordinator).layoutRevision != revision)
        state.SkipWithError("a beat applied a layout");
    std::size_t arranged = 0, parked = 0;
    for (const auto& [display, workspace] : scene.coordinator->model().states.get())
        arranged += workspace.root.allWindows().size();
    for (const auto& record : scene.coordinator->model().windows.get()) parked += record->parked ? 1 : 0;
    state.counters["arranged"] = static_cast<double>(arranged);
    state.counters["parked"] = static_cast<double>(parked);
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["resting"] = arvelo::CoordinatorTestAccess::activity(*scene.coordinator).beatResting ? 1 : 0;
}

// Nothing happened since the last tick: the beat told so once and its timer rests, so a beat's
// interval passes without anything run.
void quietBeat(benchmark::State& state) {
    Arranged scene(static_cast<int>(state.range(0)), Clients::xlogo, true);
    const int revision = arvelo::CoordinatorTestAccess::activity(*scene.coordinator).layoutRevision;
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        const auto before = scene.coordinator->model().changeCount();
        oneQuietBeat(scene.desktop);
        state.PauseTiming();
        ticks += scene.coordinator->model().changeCount() != before;
        scene.desktop.calls().clear();
        state.ResumeTiming();
    }
    count(state, scene, revision, ticks);
}
BENCHMARK(quietBeat)->Arg(20)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// News came that changed nothing a scan reads (a button pressed and let go, a property of a
// window outside the table): the beat runs its whole pass on the scan it takes again.
void beatAfterNews(benchmark::State& state) {
    Arranged scene(static_cast<int>(state.range(0)), Clients::xlogo, true);
    const int revision = arvelo::CoordinatorTestAccess::activity(*scene.coordinator).layoutRevision;
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        const auto before = scene.coordinator->model().changeCount();
        scene.list->tellNews();
        oneQuietBeat(scene.desktop);
        state.PauseTiming();
        ticks += scene.coordinator->model().changeCount() != before;
        scene.desktop.calls().clear();
        state.ResumeTiming();
    }
    count(state, scene, revision, ticks);
}
BENCHMARK(beatAfterNews)->Arg(20)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

void overflowSearch(benchmark::State& state) {
    Arranged scene(static_cast<int>(state.range(0)));
    // One window's learnt minimum no longer fits its tile: every move into another pane is tried.
    auto& record =
        *arvelo::CoordinatorTestAccess::record(*scene.coordinator, scene.coordinator->model().windows->back()->id);
    record.minimum = {2000, 1200};
    for (auto _ : state) {
        const auto stored = scene.coordinator->model().states.get();
        benchmark::DoNotOptimize(arvelo::CoordinatorTestAccess::tabOverflow(*scene.coordinator));
        state.PauseTiming();
        // The trees go back as they were; the key the move put in autoTabbed stays, which the
        // search does not read.
        arvelo::CoordinatorTestAccess::layOut(*scene.coordinator, [&](auto& states) { states = stored; });
        state.ResumeTiming();
    }
}
BENCHMARK(overflowSearch)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);

}  // namespace
