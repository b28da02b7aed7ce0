// Alerts and the beep as the program uses them: shown and answered in the world's journal, a
// modal alert blocking its caller while time and the other queues run on, a sheet whose answer
// ends the modal session run for its window, and answers known in advance.

#include "sim/alerts.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/alerts.h"
#include "platform/dispatch.h"
#include "platform/run_loop.h"
#include "platform/scheduler.h"
#include "sim/journal.h"
#include "sim/world.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

using desktop_calls::Alert;
using desktop_calls::ModalResponse;

class AlertsTest : public zoral::testing::VirtualClockTest {
protected:
    Alerts& alerts() { return Alerts::of(*world); }
    Journal& journal() { return Journal::of(*world); }

    ScopedWorld world;
};

TEST_F(AlertsTest, AModalAlertBlocksItsCallerWhileTimeRunsOnAndTheJournalKeepsItAll) {
    std::optional<ModalResponse> response;
    std::vector<std::string> order;
    platform::DispatchQueue::main().async([&] {
        desktop_calls::beep();
        Alert alert;
        alert.messageText = "\"⌘Q\" is used by the menu item \"Quit Zoral\"";
        alert.addButtonWithTitle("OK");
        alert.addButtonWithTitle("Record Again");
        response = alert.runModal();
        order.push_back("answered");
    });
    platform::DispatchQueue::main().async([&] { order.push_back("next main item"); });
    const platform::DispatchQueue other("com.example.other");
    other.asyncAfter(platform::DispatchTime::now() + 2, [&] { order.push_back("other queue"); });

    scheduler().advance(5);
    EXPECT_FALSE(response);
    EXPECT_EQ(order, std::vector<std::string>{"other queue"})
        << "the other queues run; the main queue waits behind the alert";
    ASSERT_EQ(alerts().onScreen().size(), 1u);
    EXPECT_EQ(alerts().onScreen()[0].buttons, (std::vector<std::string>{"OK", "Record Again"}));

    EXPECT_FALSE(alerts().answer("Cancel"));
    EXPECT_FALSE(alerts().answer(std::size_t{2}));
    EXPECT_TRUE(alerts().answer("Record Again"));
    scheduler().runUntilIdle();
    EXPECT_EQ(response, desktop_calls::alertSecondButtonReturn);
    EXPECT_EQ(order, (std::vector<std::string>{"other queue", "answered", "next main item"}));
    EXPECT_TRUE(alerts().onScreen().empty());
    EXPECT_FALSE(alerts().answer(std::size_t{0})) << "nothing on screen";

    const auto entries = journal().entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Beep>(entries[0]));
    const auto& shown = std::get<AlertShown>(entries[1]);
    EXPECT_EQ(shown.messageText, "\"⌘Q\" is used by the menu item \"Quit Zoral\"");
    EXPECT_EQ(shown.informativeText, "");
    EXPECT_EQ(shown.style, desktop_calls::AlertStyle::warning);
    EXPECT_FALSE(shown.sheetWindow);
    const auto& answered = std::get<AlertAnswered>(entries[2]);
    EXPECT_EQ(answered.alert, shown.alert);
    EXPECT_EQ(answered.response, desktop_calls::alertSecondButtonReturn);
    EXPECT_EQ(answered.time - shown.time, 5);
}

// The recorder's way: a sheet whose completion handler stops the modal session run for the
// window; the handler runs inside the session, and the session answers with its code.
TEST_F(AlertsTest, ASheetsAnswerEndsTheModalSessionOfItsWindow) {
    std::optional<ModalResponse> sessionCode;
    std::vector<std::string> order;
    platform::DispatchQueue::main().async([&] {
        Alert alert;
        alert.messageText = "The shortcut is used by the system";
        alert.informativeText = "Shortcuts can be changed in the system's settings";
        alert.icon = std::nullopt;
        alert.beginSheetModalForWindow(7, [&](ModalResponse response) {
            order.push_back("handler");
            desktop_calls::stopModalWithCode(response);
        });
        order.push_back("sheet begun");
        sessionCode = desktop_calls::runModalForWindow(7);
        order.push_back("session ended");
    });
    scheduler().advance(1);
    EXPECT_EQ(order, std::vector<std::string>{"sheet begun"});
    ASSERT_EQ(alerts().onScreen().size(), 1u);
    EXPECT_EQ(alerts().onScreen()[0].sheetWindow, 7);
    EXPECT_EQ(alerts().onScreen()[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(alerts().onScreen()[0].informativeText,
              "Shortcuts can be changed in the system's settings");

    EXPECT_TRUE(alerts().answer(std::size_t{0}));
    scheduler().runUntilIdle();
    EXPECT_EQ(sessionCode, desktop_calls::alertFirstButtonReturn);
    EXPECT_EQ(order, (std::vector<std::string>{"sheet begun", "handler", "session ended"}));

    // Without a session, the handler runs on the main queue.
    std::optional<ModalResponse> late;
    Alert plain;
    plain.beginSheetModalForWindow(7, [&](ModalResponse response) { late = response; });
    desktop_calls::stopModalWithCode(1) /* no session: nothing happens */;
    EXPECT_TRUE(alerts().answer("OK"));
    EXPECT_FALSE(late);
    scheduler().runUntilIdle();
    EXPECT_EQ(late, desktop_calls::alertFirstButtonReturn);
}

TEST_F(AlertsTest, AnAnswerGivenInAdvanceEndsAWaitOfTopLevelCodeAndNoAnswerIsAFault) {
    alerts().answerNextWith(1, 0.5);
    Alert alert;
    alert.addButtonWithTitle("OK");
    alert.addButtonWithTitle("Cancel");
    const double before = platform::uptimeSeconds();
    EXPECT_EQ(alert.runModal(), desktop_calls::alertSecondButtonReturn);
    EXPECT_EQ(platform::uptimeSeconds() - before, 0.5);

    EXPECT_THROW(alert.runModal(), std::logic_error);
    EXPECT_THROW(desktop_calls::runModalForWindow(3), std::logic_error);
}

// A presenter as a screen is one: it records what it shows, and a person presses its buttons.
class RecordingPresenter final : public desktop_calls::AlertPresenter {
public:
    struct Shown {
        std::string messageText;
        std::vector<std::string> buttons;
        std::optional<desktop_calls::WindowNumber> sheetWindow;
        std::function<void(std::size_t)> pressed;
        bool dismissed = false;
    };

    std::uint64_t present(const Alert& alert,
                          std::optional<desktop_calls::WindowNumber> sheetWindow,
                          std::function<void(std::size_t)> pressed) override {
        shown.push_back({alert.messageText, alert.buttonTitles(), sheetWindow, std::move(pressed)});
        return shown.size();
    }
    void dismiss(std::uint64_t number) override { shown.at(number - 1).dismissed = true; }

    std::vector<Shown> shown;
};

// On a screen each alert shows through the presenter too: the person's press answers it as a
// test's would (the journal, the sheet's handler), and an alert answered another way leaves the
// screen.
TEST_F(AlertsTest, OnAScreenThePresenterShowsEachAlertAndAPressAnswersIt) {
    RecordingPresenter screen;
    alerts().setPresenter(&screen);
    std::vector<ModalResponse> answers;
    Alert alert;
    alert.messageText = "Are you sure?";
    alert.addButtonWithTitle("Confirm");
    alert.addButtonWithTitle("Cancel");
    alert.beginSheetModalForWindow(7, [&](ModalResponse response) { answers.push_back(response); });
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.shown[0].messageText, "Are you sure?");
    EXPECT_EQ(screen.shown[0].buttons, (std::vector<std::string>{"Confirm", "Cancel"}));
    EXPECT_EQ(screen.shown[0].sheetWindow, 7);

    screen.shown[0].pressed(1);
    scheduler().runUntilIdle();
    EXPECT_EQ(answers, std::vector<ModalResponse>{desktop_calls::alertSecondButtonReturn});
    EXPECT_TRUE(alerts().onScreen().empty());
    EXPECT_FALSE(screen.shown[0].dismissed) << "it left the screen with the press";
    EXPECT_EQ(journal().recordsOf<AlertAnswered>().back().response,
              desktop_calls::alertSecondButtonReturn);

    alert.beginSheetModalForWindow(7, [&](ModalResponse response) { answers.push_back(response); });
    ASSERT_TRUE(alerts().answer("Confirm"));
    scheduler().runUntilIdle();
    EXPECT_TRUE(screen.shown[1].dismissed);
    screen.shown[1].pressed(1);
    scheduler().runUntilIdle();
    EXPECT_EQ(answers.size(), 2u) << "a press on an alert that was answered is no answer";
    EXPECT_EQ(answers.back(), desktop_calls::alertFirstButtonReturn);

    alerts().setPresenter(nullptr);
    alert.beginSheetModalForWindow(7, [](ModalResponse) {});
    EXPECT_EQ(screen.shown.size(), 2u);
    EXPECT_EQ(alerts().onScreen().size(), 1u);
}

// The main run loop's waiter as a window system's event loop is one: while it waits, the person
// presses the first button of the newest alert on the screen.
class PressingWaiter final : public platform::RunLoopWaiter {
public:
    explicit PressingWaiter(RecordingPresenter& screen) : screen_(screen) {}

    void wait(std::optional<std::chrono::nanoseconds> timeout) override {
        ++waits;
        if (!screen_.shown.empty() && screen_.shown.back().pressed) {
            std::exchange(screen_.shown.back().pressed, {})(0);
            return;
        }
        // Until woken, or the time-out.
        if (timeout)
            (void)woken_.try_acquire_for(*timeout);
        else
            woken_.acquire();
    }
    void wake() override { woken_.release(); }

    int waits = 0;

private:
    RecordingPresenter& screen_;
    std::counting_semaphore<> woken_{0};
};

// On the machine's clock a modal alert's caller holds the main queue until the person answers, and
// the window system's events (the person's press among them) come in meanwhile, as the system's
// modal sessions take them: the wait ends with the press, not with nothing ever coming in.
TEST(AlertsOnTheMachinesClock, AModalAlertTakesThePressWhileItsCallerHoldsTheMainQueue) {
    platform::ScopedScheduler scheduler(platform::Scheduler::ClockKind::wallTime);
    ScopedWorld world;
    RecordingPresenter screen;
    Alerts::of(*world).setPresenter(&screen);
    PressingWaiter waiter(screen);
    platform::RunLoop::main().setWaiter(&waiter);
    std::optional<ModalResponse> response;
    platform::DispatchQueue::main().async([&] {
        Alert alert;
        alert.messageText = "\"⌘Q\" is used by the menu item \"Quit Zoral\"";
        response = alert.runModal();
        platform::RunLoop::main().stop();
    });
    EXPECT_EQ(platform::RunLoop::main().runFor(30), platform::RunLoop::RunResult::stopped);
    platform::RunLoop::main().setWaiter(nullptr);
    Alerts::of(*world).setPresenter(nullptr);
    EXPECT_EQ(response, desktop_calls::alertFirstButtonReturn);
    EXPECT_GE(waiter.waits, 1);
}

}  // namespace
}  // namespace zoral::sim
