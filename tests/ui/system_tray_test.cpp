#include "ui/system/system_tray.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zoral::ui {
namespace {

using namespace std::chrono_literals;

// The tray's questions wait on the window server: a gesture, which wakes the program at every
// frame, must not wait on them every few seconds.
TEST(SystemTrayTest, TheTrayAsksTheServerWhenTheProgramWakesFromARest) {
    struct Case {
        std::string what;
        bool iconUnplaced;
        std::chrono::duration<double> sinceAsked;
        std::chrono::duration<double> sinceLastRest;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"rested, asked a while ago", false, 3s, 500ms, true},
        {"rested, asked just now", false, 2.9s, 10s, false},
        {"in the middle of work", false, 10s, 16ms, false},
        {"in the middle of work, not asked for long", false, 30s, 16ms, true},
        {"the shown icon not placed yet, in the middle of work", true, 0s, 16ms, true},
        {"just under half a second of rest", false, 5s, 499ms, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(traysTurnToAsk(c.iconUnplaced, c.sinceAsked, c.sinceLastRest), c.asks) << c.what;
    }
}

}  // namespace
}  // namespace zoral::ui
