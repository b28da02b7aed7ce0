// Pictures of the simulated desktop as a run takes them: each proposal's picture shows that
// proposal's preview, every picture has its own name and a caption, and the bar, the tab bars and
// the program's windows look as they do on the screen.

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/menus.h"
#include "desktop_calls/status_bar.h"
#include "engine_steps.h"
#include "platform/json.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "sim/displays.h"
#include "sim/main_menu.h"
#include "sim/program_windows.h"
#include "sim/status_bar.h"
#include "sim/workspace.h"
#include "sim/world.h"
#include "sim/world_file.h"
#include "support/captured_output.h"
#include "support/temporary_home.h"
#include "support/virtual_clock.h"
#include "worlds/desktop_painter.h"
#include "worlds/script.h"
#include "worlds_fixture.h"

namespace zoral::worlds {
namespace {

using platform::CGRect;
using platform::Json;

// The default world's displays side by side, 1440 + 1920 points wide, drawn 3200 pixels wide.
constexpr double defaultWorldScale = 3200.0 / 3360.0;

// Whether two pixels differ more than drawing noise.
bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
           std::abs(qBlue(a) - qBlue(b)) > 8;
}

// The box of the pixels that differ between the pictures, over the first's height (the displays,
// not a caption) and outside the box skipped.
QRect changedBox(const QImage& before, const QImage& after, const QRect& skipped) {
    QRect box;
    for (int y = 0; y < before.height() && y < after.height(); ++y)
        for (int x = 0; x < before.width() && x < after.width(); ++x)
            if (!skipped.contains(x, y) && differs(before.pixel(x, y), after.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// A frame of the desktop (top-left points) in the pixels of a picture drawn at the scale.
QRect inPicture(const CGRect& frame, double scale) {
    const auto at = [scale](double value) { return static_cast<int>(std::lround(value * scale)); };
    return QRect(QPoint(at(frame.minX()), at(frame.minY())),
                 QPoint(at(frame.maxX()) - 1, at(frame.maxY()) - 1));
}

void expectNear(const QRect& drawn, const QRect& expected, const std::string& what) {
    const int tolerance = 3;
    EXPECT_LE(std::abs(drawn.left() - expected.left()), tolerance) << what;
    EXPECT_LE(std::abs(drawn.top() - expected.top()), tolerance) << what;
    EXPECT_LE(std::abs(drawn.right() - expected.right()), tolerance) << what;
    EXPECT_LE(std::abs(drawn.bottom() - expected.bottom()), tolerance) << what;
}

class DesktopPicturesTest : public zoral::testing::VirtualClockTest {
protected:
    DesktopPicturesTest() {
        for (const auto* key : settings::Defaults::Keys::all())
            key->registerDefault();
    }
    ~DesktopPicturesTest() override { engine.detach(); }

    // Plays the steps, the engine's steps among them, and what they started.
    void play(const char* steps) {
        runScript(Json::parse(steps), world_runner::engineSteps(engine));
        scheduler().runUntilIdle();
    }

    QImage picture(const std::string& name) const {
        return QImage(QString::fromStdString((folder / (name + ".png")).string()));
    }

    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().stem().string());
        return found;
    }

    std::vector<std::string> actions() const {
        std::vector<std::string> found;
        for (const auto& line : output.lines())
            if (line.starts_with("Action: "))
                found.push_back(line);
        return found;
    }

    zoral::testing::ScopedOutputCapture output;
    zoral::testing::TemporaryHome home;
    sim::ScopedWorld world;
    std::filesystem::path folder = home.path() / "pictures";
    world_runner::AttachedEngine engine{folder};
};

// The tour's second gesture on the title bar of "Notes": up, which proposes to maximise, a rest,
// then right, which proposes the top-right quarter, executed as the fingers lift. Each proposal's
// picture shows its own preview over the desktop, at the proposal's frame, and nothing else has
// changed but the tooltip at the pointer; each picture is named and captioned apart.
TEST_F(DesktopPicturesTest, EachProposalShowsItsOwnPreviewAndSaysWhichItIs) {
    sim::loadWorldFile(*world, defaultWorld);
    play(R"([{"engine": true}, {"hardware": [{"pointer": [520, 90]}]}])");
    ASSERT_FALSE(writeDesktopPicture(*world, folder / "clean.png"));
    const QImage clean = picture("clean");
    std::filesystem::remove(folder / "clean.png");

    play(R"([{"hardware": [{"scroll": {"moves": [{"travel": [0, -200], "holdAfter": 0.05},
                                                 {"travel": [200, 0]}]}}]}])");
    ASSERT_EQ(actions(), (std::vector<std::string>{
                             "Action: snap(start: (0, 0), end: (1, 1), matrix: (1, 1)) true",
                             "Action: snap(start: (1, 0), end: (2, 1), matrix: (2, 2)) true",
                         }));
    EXPECT_EQ(names(), (std::set<std::string>{"gesture-001-proposed", "gesture-001-proposed-2",
                                              "gesture-001-ended"}));

    // The tooltip stands on the pointer, which it hides.
    const QRect pointer = inPicture({470, 55, 100, 80}, defaultWorldScale);
    // The laptop's visible frame (below the menu bar, above the 70-point Dock), and its top-right
    // quarter.
    const CGRect maximised{0, 25, 1440, 805};
    const CGRect quarter{720, 25, 720, 402.5};
    expectNear(changedBox(clean, picture("gesture-001-proposed"), pointer),
               inPicture(maximised, defaultWorldScale), "the maximising proposal");
    expectNear(changedBox(clean, picture("gesture-001-proposed-2"), pointer),
               inPicture(quarter, defaultWorldScale), "the top-right quarter's proposal");

    const std::string origin =
        "Gesture 1  \u00B7  origin: the title bar of \u201CNotes\u201D "
        "(Editor) at (520, 90)  \u00B7  ";
    const auto caption = [&](const std::string& name) {
        return picture(name).text("Description").toStdString();
    };
    EXPECT_EQ(caption("gesture-001-proposed"),
              origin + "proposed: snap(start: (0, 0), end: (1, 1), matrix: (1, 1))");
    EXPECT_EQ(caption("gesture-001-proposed-2"),
              origin + "proposed: snap(start: (1, 0), end: (2, 1), matrix: (2, 2))");
    EXPECT_EQ(caption("gesture-001-ended"),
              origin + "ended after: snap(start: (1, 0), end: (2, 1), matrix: (2, 2))");
    // The caption is drawn too, in a band under the displays.
    EXPECT_EQ(picture("gesture-001-ended").height(), clean.height() + 30);
}

// A gesture that proposes nothing takes no picture and no number; the gestures around it keep
// theirs, and no picture of a run takes another's name.
TEST_F(DesktopPicturesTest, EveryPictureHasANameOfItsOwn) {
    sim::loadWorldFile(*world, defaultWorld);
    play(R"([{"engine": true},
             {"hardware": [{"pointer": [520, 90]}, {"scroll": {"moves": [{"travel": [-200, 0]}]}}]},
             {"hardware": [{"pointer": [2400, 600]}, {"scroll": {"moves": [{"travel": [0, 200]}]}}]},
             {"hardware": [{"pointer": [1000, 210]}, {"scroll": {"moves": [{"travel": [0, 200]}]}}]}
            ])");
    ASSERT_EQ(actions().size(), 2u) << output.text();
    EXPECT_EQ(names(), (std::set<std::string>{"gesture-001-proposed", "gesture-001-ended",
                                              "gesture-002-proposed", "gesture-002-ended"}));
    engine.reportPictures();
    EXPECT_EQ(output.lines().back(), "pictures: 4 written into " + folder.string());
    EXPECT_EQ(picture("gesture-002-proposed").text("Description").toStdString(),
              "Gesture 2  \u00B7  origin: the title bar of \u201CStart Page\u201D (Browser) at "
              "(1000, 210)  \u00B7  proposed: minimize");
}

// Pictures carry the number that the log's header gives a gesture: the gestures that acted before
// it, plus one. One held until it was cancelled did nothing, so the next has its number again, and
// a letter tells their pictures apart.
TEST_F(DesktopPicturesTest, PicturesTakeTheLogsNumberAndALetterWhenItComesAgain) {
    sim::loadWorldFile(*world, defaultWorld);
    play(R"([{"engine": true},
             {"hardware": [{"pointer": [520, 90]},
                           {"scroll": {"moves": [{"travel": [-200, 0], "holdAfter": 2}]}}]},
             {"hardware": [{"scroll": {"moves": [{"travel": [-200, 0]}]}}]},
             {"hardware": [{"pointer": [1000, 210]}, {"scroll": {"moves": [{"travel": [0, 200]}]}}]}
            ])");
    std::vector<std::string> headers;
    for (const auto& line : output.lines())
        if (line.starts_with("Gesture ") || line.starts_with("Gesture: nothing done"))
            headers.push_back(line.substr(0, line.find(" (")));
    ASSERT_EQ(headers, (std::vector<std::string>{
                           "Gesture 1: Initialized",
                           "Gesture: nothing done: cancelled",
                           "Gesture 1: Initialized",
                           "Gesture 2: Initialized",
                       }));
    EXPECT_EQ(names(), (std::set<std::string>{"gesture-001-proposed", "gesture-001-ended",
                                              "gesture-001b-proposed", "gesture-001b-ended",
                                              "gesture-002-proposed", "gesture-002-ended"}));
    const auto caption = [&](const std::string& name) {
        const std::string text = picture(name).text("Description").toStdString();
        return text.substr(0, text.find("  \u00B7  "));
    };
    EXPECT_EQ(caption("gesture-001-ended"), "Gesture 1");
    EXPECT_EQ(caption("gesture-001b-proposed"), "Gesture 1b");
    EXPECT_EQ(caption("gesture-002-proposed"), "Gesture 2");
}

// The program's windows drawn smaller than they are keep every thin stroke: a window of one-pixel
// lines, four pixels apart, on a desktop drawn at 3200 / 3360 (a plain scale drops one column in
// 21), shows each of its lines.
TEST_F(DesktopPicturesTest, AScaledDownProgramWindowKeepsItsStrokes) {
    world->programProcess();
    sim::Displays::of(*world).setDisplays(
        {sim::Display{.number = 1, .uuid = "WIDE", .frame = {0, 0, 3360, 400}}});
    sim::ProgramWindows& windows = sim::ProgramWindows::of(*world);
    const int width = 300;
    const int height = 100;
    const auto number = windows.create({}, {100, 100, width, height});
    windows.setContent(number, [] {
        desktop_calls::ProgramWindowPixels pixels{width, height, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.argb.push_back(x % 4 == 1 ? 0xFF000000u : 0xFFFFFFFFu);
        return pixels;
    });
    windows.orderFront(number);
    ASSERT_FALSE(writeDesktopPicture(*world, folder / "lines.png"));
    const QImage shot = picture("lines");
    ASSERT_EQ(shot.width(), 3200);

    // Along the window's middle row (400 - 150 points from the top), the dark runs.
    const int row = static_cast<int>(std::lround(250 * defaultWorldScale));
    int runs = 0;
    bool dark = false;
    for (int x = static_cast<int>(100 * defaultWorldScale);
         x < static_cast<int>(400 * defaultWorldScale); ++x) {
        const bool now = qGray(shot.pixel(x, row)) < 192;
        runs += now && !dark ? 1 : 0;
        dark = now;
    }
    EXPECT_EQ(runs, width / 4);
}

// A window that paints something beside its frame (its open popover) is drawn at its own size,
// with that beside it: not squeezed into its frame with the window behind showing through.
TEST_F(DesktopPicturesTest, WhatAProgramWindowPaintsBesideItsFrameLiesBesideIt) {
    world->programProcess();
    sim::Displays::of(*world).setDisplays(
        {sim::Display{.number = 1, .uuid = "WIDE", .frame = {0, 0, 3360, 400}}});
    sim::ProgramWindows& windows = sim::ProgramWindows::of(*world);
    const auto number = windows.create({}, {100, 100, 300, 100});
    // The window in blue, a popover in red 100 points right of it and 20 below its top.
    windows.setContent(number, [] {
        const int width = 400;
        const int height = 120;
        desktop_calls::ProgramWindowPixels pixels{width, height, {}};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool window = x >= 0 && x < 300 && y >= 20 && y < 120;
                const bool popover = x >= 300 && y < 60;
                pixels.argb.push_back(window ? 0xFF0000FFu : popover ? 0xFFFF0000u : 0u);
            }
        }
        pixels.frameTop = 20;
        return pixels;
    });
    windows.orderFront(number);
    ASSERT_FALSE(writeDesktopPicture(*world, folder / "beside.png"));
    const QImage shot = picture("beside");

    // x from the desktop's left, y from the window's top (200 points from the top).
    const auto at = [&](double x, double y) {
        return shot.pixel(static_cast<int>(std::lround(x * defaultWorldScale)),
                          static_cast<int>(std::lround((200 + y) * defaultWorldScale)));
    };
    // The window's frame, to its right edge, is the window's; the popover stands right of it,
    // reaching above its top.
    for (const double x : {110.0, 250.0, 395.0})
        EXPECT_EQ(QColor(at(x, 50)).name(), "#0000ff") << x;
    EXPECT_EQ(QColor(at(450, 10)).name(), "#ff0000");
    EXPECT_NE(QColor(at(450, 90)).name(), "#ff0000") << "nothing below it";
    EXPECT_NE(QColor(at(450, 90)).name(), "#0000ff");
}

// What the menu bar holds while the program is in front: its menus and its own status item, drawn
// as the bar draws it; and a window's tab bar with its tabs' titles.
TEST_F(DesktopPicturesTest, TheBarShowsTheProgramsItemAndWindowsTheirTabs) {
    sim::loadWorld(*world, Json::parse(R"({
      "displays": [{"number": 1, "uuid": "LAPTOP", "frame": [0, 0, 1440, 900],
                    "menuBarHeight": 25}],
      "processes": [{"pid": 12, "bundleIdentifier": "org.example.editor", "name": "Editor",
        "children": [{"role": "AXWindow", "id": "tabbed",
          "window": {"number": 100, "parts": [{"titleBar": {}}],
                     "tabBars": [{"shape": "native",
                                  "tabs": [{"title": "Draft"}, {"title": "List"}]}]},
          "attributes": {"AXTitle": "Draft", "AXPosition": {"point": [100, 100]},
                         "AXSize": {"size": [600, 300]}}}]}]
    })"));
    // The program in front with its menus, as while its preferences window is.
    world->programProcess();
    sim::MainMenu::of(*world).menu = std::make_shared<desktop_calls::Menu>(
        "Main Menu",
        std::vector{desktop_calls::MenuItem::make("Zoral"), desktop_calls::MenuItem::make("Help")});
    sim::workspace(*world).info(world->programPid()).activationPolicy =
        desktop_calls::ActivationPolicy::regular;
    sim::workspace(*world).activateNow(world->programPid());
    ASSERT_TRUE(sim::MainMenu::of(*world).isShown());
    const auto item = sim::SystemStatusBar::of(*world).statusItemWithLength(
        desktop_calls::squareStatusItemLength);
    item->button()->setImage("MenuBarIcon");
    const auto itemFrame = sim::SystemStatusBar::of(*world).frameOf(*item);
    ASSERT_TRUE(itemFrame);
    ASSERT_FALSE(writeDesktopPicture(*world, folder / "bar.png"));
    const QImage shot = picture("bar");

    // Dark pixels: the item's image in the bar's text colour, the tabs' titles.
    const auto darkPixels = [&](const CGRect& frame) {
        int count = 0;
        const QRect box = inPicture(frame, 1);
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                count += qGray(shot.pixel(x, y)) < 110 ? 1 : 0;
        return count;
    };
    EXPECT_GT(darkPixels(*itemFrame), 10) << "the program's status item";
    // After the system's menu, the program's menus: its own in bold, then "Help".
    EXPECT_GT(darkPixels({40, 0, 60, 25}), 10) << "the program's menu";
    EXPECT_GT(darkPixels({100, 0, 50, 25}), 10) << "its Help menu";
    EXPECT_EQ(darkPixels({200, 0, 1000, 25}), 0) << "the bar beyond its menus";
    // The tab bar lies under the title bar, each tab at most 200 points wide.
    EXPECT_GT(darkPixels({110, 128, 180, 30}), 10) << "the first tab's title";
    EXPECT_GT(darkPixels({310, 128, 180, 30}), 10) << "the second tab's title";
    EXPECT_EQ(darkPixels({120, 300, 560, 30}), 0) << "the window's empty body";
}

}  // namespace
}  // namespace zoral::worlds
