// Memory over a long run: 50,000 gestures of the whole engine (tap, gesture, resolution, executor,
// the tooltip windows) on one window's title bar, either snapping it left and right (a quick
// scroll) or moving it between spaces (a scroll that rests first). After the first 2,000, which
// fill whatever keeps the latest few thousand records, neither the heap in use, nor the blocks the
// allocator maps on its own (large ones, which the heap's figure leaves out), nor the resident
// size may keep growing. The counters give the three at 2,000, 10,000 and 50,000 gestures, the
// most each grew after the 2,000th, and the share of gestures that moved the window.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "desktop/ax_access.h"
#include "desktop/screen.h"
#include "engine/assembly/engine.h"
#include "engine/tooltips/live_tooltip_window.h"
#include "engine/tooltips/tooltip_controller.h"
#include "engine/windows/screen_rebuild.h"
#include "engine/windows/snapped_windows.h"
#include "platform/home.h"
#include "platform/output.h"
#include "platform/scheduler.h"
#include "platform/user_defaults.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "sim/displays.h"
#include "sim/hands.h"
#include "sim/input_devices.h"
#include "sim/spaces.h"
#include "sim/window_node.h"
#include "sim/window_parts.h"
#include "sim/world.h"
#include "ui/widgets/application.h"

namespace {

using namespace zoral;

struct Memory {
    double heap = 0;
    double mapped = 0;
    double resident = 0;
};

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * 4096.0;
}

Memory memoryNow() {
    const struct mallinfo2 info = mallinfo2();
    return {static_cast<double>(info.uordblks), static_cast<double>(info.hblkhd), residentBytes()};
}

struct GestureDesk {
    GestureDesk() {
        // The tooltip windows paint offscreen.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui::ensureApplication();
        platform::UserDefaults::resetForTesting();
        for (const auto* key : settings::Defaults::Keys::all())
            key->registerDefault();
        sim::Displays::of(*world).setDisplays({sim::Display{
            .number = 1, .uuid = "LAPTOP", .frame = {0, 0, 1440, 900}, .menuBarHeight = 25}});
        // Three spaces, the middle one shown: the window has a space on either side to go to.
        sim::Spaces::of(*world).setDisplaySpaces(
            {{"LAPTOP", 2, {{1, false}, {2, false}, {3, false}}}});
        engine::reinitializeScreens();
        world->addProcess(12, "org.example.editor", "Editor");
        window = world->makeNode<sim::WindowNode>(12, 100);
        window->set("AXTitle", std::string("Document"));
        window->set("AXMinimized", false);
        window->set("AXFullScreen", false);
        window->set("AXPosition", platform::CGPoint{200, 100});
        window->set("AXSize", platform::CGSize{800, 600});
        world->process(12)->application->appendChild(window);
        sim::WindowParts::of(*world).addTitleBarButtons(window);
        sim::WindowParts::of(*world).addContent(window, 28);
        sim::Spaces::of(*world).placeWindow(100, 2);
        world->bringToFront(12);
        world->programProcess();
        desktop::AXAccess::shared().setIsTrusted(true);
        tooltips = engine::TooltipController::make(std::make_shared<engine::LiveTooltipWindow>());
        running = engine::Engine::start(tooltips);
    }
    ~GestureDesk() {
        running.reset();
        tooltips.reset();
        engine::SnappedWindows::shared().removeAll();
        desktop::Screen::setScreens({});
        platform::UserDefaults::resetForTesting();
    }

    // A scroll on the title bar, left or right: a snap to that half, or, resting first, a move
    // to the space on that side.
    void gesture(bool leftwards, bool rests) {
        const platform::CGRect frame = *window->frame();
        sim::InputDevices::of(*world).movePointer({frame.midX(), frame.minY() + 10});
        const std::vector<sim::HardwareStep> steps{sim::ScrollStroke{
            .moves = {{.travel = {leftwards ? -200.0 : 200.0, 0}, .events = 8, .holdAfter = 0.05}},
            .restBefore = rests ? 0.3 : 0.0}};
        scheduler->runFor(sim::Hands::of(*world).play(steps) + 1);
    }

    // Where the window is: its frame and its space.
    std::pair<platform::CGRect, std::optional<std::int64_t>> place() const {
        return {*window->frame(), sim::Spaces::of(*world).spaceOfWindow(window->windowNumber())};
    }

    platform::TemporaryHomeDirectory home;
    platform::ScopedScheduler scheduler;
    sim::ScopedWorld world;
    std::shared_ptr<sim::WindowNode> window;
    std::shared_ptr<engine::TooltipController> tooltips;
    std::unique_ptr<engine::Engine> running;
};

// Arguments: 1 to move the window between spaces, 0 to snap it.
void BM_FiftyThousandGestures(benchmark::State& state) {
    constexpr int gestures = 50'000;
    constexpr int warmUp = 2'000;
    const bool spaces = state.range(0) == 1;
    const auto previousSink = platform::output::setSink([](std::string_view) {});
    for (auto _ : state) {
        GestureDesk desk;
        Memory peak;
        Memory atWarmUp;
        int moved = 0;
        for (int index = 1; index <= gestures; ++index) {
            const auto before = desk.place();
            desk.gesture(index % 2 == 1, spaces);
            if (desk.place() != before)
                ++moved;
            if (index < warmUp || index % 50 != 0)
                continue;
            const Memory now = memoryNow();
            if (index == warmUp)
                atWarmUp = now;
            peak = {std::max(peak.heap, now.heap), std::max(peak.mapped, now.mapped),
                    std::max(peak.resident, now.resident)};
            if (index == warmUp || index == 10'000 || index == gestures) {
                const std::string at = "_at_" + std::to_string(index / 1000) + "k_MB";
                state.counters["heap" + at] = now.heap / 1e6;
                state.counters["mapped" + at] = now.mapped / 1e6;
                state.counters["rss" + at] = now.resident / 1e6;
            }
        }
        state.counters["heap_growth_after_2k_MB"] = (peak.heap - atWarmUp.heap) / 1e6;
        state.counters["mapped_growth_after_2k_MB"] = (peak.mapped - atWarmUp.mapped) / 1e6;
        state.counters["rss_growth_after_2k_MB"] = (peak.resident - atWarmUp.resident) / 1e6;
        state.counters["moved_share"] = static_cast<double>(moved) / gestures;
    }
    platform::output::setSink(previousSink);
}
BENCHMARK(BM_FiftyThousandGestures)
    ->ArgName("spaces")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
