// The simulated window server's own cost on a desktop of 50 windows of 10 applications: a hit
// test through the accessibility call, and the on-screen window list, as the engine asks them.

#include <benchmark/benchmark.h>

#include "desktop_calls/accessibility.h"
#include "desktop_calls/window_list.h"
#include "fifty_windows.h"

namespace {

using namespace zoral;

using Desktop = bench::FiftyWindows;

void BM_HitTest50Windows(benchmark::State& state) {
    Desktop desktop;
    const desktop_calls::ax::Element systemWide = desktop_calls::ax::createSystemWide();
    // Near the back of the stack, where the search passes most windows.
    const float x = 30;
    const float y = 60;
    for (auto _ : state) {
        auto hit = desktop_calls::ax::copyElementAtPosition(systemWide, x, y);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_HitTest50Windows);

void BM_OnScreenList50Windows(benchmark::State& state) {
    Desktop desktop;
    for (auto _ : state) {
        auto list = desktop_calls::windowListCopyWindowInfo(
            desktop_calls::windowListOptionOnScreenOnly |
                desktop_calls::windowListExcludeDesktopElements,
            0);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_OnScreenList50Windows);

}  // namespace
