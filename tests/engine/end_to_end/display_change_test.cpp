// The displays change while a gesture runs: the gesture's action never puts a window on a display
// that went.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "end_to_end_world.h"
#include "engine/windows/screen_rebuild.h"
#include "platform/dispatch.h"
#include "sim/displays.h"
#include "sim/hands.h"

namespace zoral::engine::testing {
namespace {

using sim::ScrollStroke;

// The share of the frame that lies on the displays there are now.
double areaOnDisplays(sim::World& world, const CGRect& frame) {
    double area = 0;
    for (const auto& display : sim::Displays::of(world).displays()) {
        const CGRect on = *sim::Displays::of(world).topLeftFrame(display.uuid);
        const double width = std::min(on.maxX(), frame.maxX()) - std::max(on.minX(), frame.minX());
        const double height = std::min(on.maxY(), frame.maxY()) - std::max(on.minY(), frame.minY());
        if (width > 0 && height > 0)
            area += width * height;
    }
    return area / (frame.width() * frame.height());
}

// The viewer's window is snapped to the left half by a scroll on its title bar; its display is
// unplugged while the fingers still move (and the program rebuilds its screens, as it does on
// every change of the displays). The system brings the window onto the laptop, and the snap
// lands there, not on the display that went.
TEST_F(EndToEndWorld, ASnapWhoseDisplayWentMidGestureLandsOnADisplayThatIsThere) {
    startEngine();
    ScrollStroke stroke{.moves = {{.travel = {-200, 0}, .events = 8, .holdAfter = 0.3}}};
    platform::DispatchQueue::global().asyncAfter(platform::DispatchTime::now() + 0.1, [this] {
        sim::Displays::of(*world).removeDisplay(2);
        reinitializeScreens();
    });
    play(titleBarOf(viewerWindow), {stroke});
    ASSERT_EQ(sim::Displays::of(*world).displays().size(), 1U);
    const CGRect frame = frameOf(viewerWindow);
    EXPECT_EQ(areaOnDisplays(*world, frame), 1.0) << ::testing::PrintToString(output.lines());
    // The laptop's left half.
    EXPECT_EQ(frame.minX(), laptopVisible.minX());
    EXPECT_EQ(frame.minY(), laptopVisible.minY());
    EXPECT_LE(frame.maxY(), laptopVisible.maxY());
    EXPECT_NEAR(frame.width(), laptopVisible.width() / 2, 1);
}

// The screens are the shell's to rebuild, at start-up and when the displays or the appearance
// change: a new engine (at launch, at each report of the permission, at each restart from the
// preferences) takes them as they are and prints nothing of them.
TEST_F(EndToEndWorld, ANewEngineLeavesTheScreensAsItsOwnerBuiltThem) {
    const auto built = desktop::Screen::screens();
    ASSERT_FALSE(built.empty());
    // A display goes without the shell hearing of it yet: only a rebuild would drop its screens.
    sim::Displays::of(*world).removeDisplay(2);
    output.clear();
    tooltips = TooltipController::make(std::make_shared<LiveTooltipWindow>());
    engine = Engine::start(tooltips);
    ASSERT_TRUE(engine);
    EXPECT_EQ(desktop::Screen::screens().size(), built.size());
    EXPECT_TRUE(linesStarting({"Screens: "}).empty()) << ::testing::PrintToString(output.lines());
    EXPECT_TRUE(linesStarting({"StageManager: "}).empty());
    EXPECT_EQ(output.lines(), (std::vector<std::string>{"CGEventTap: initialized"}));
}

}  // namespace
}  // namespace zoral::engine::testing
