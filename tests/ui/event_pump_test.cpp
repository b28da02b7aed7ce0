#include "ui/widgets/event_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <functional>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/dispatch.h"
#include "platform/run_loop.h"
#include "platform/scheduler.h"
#include "ui/widgets/application.h"

namespace zoral::ui {
namespace {

using platform::DispatchQueue;
using platform::RunLoop;

// Runs what it is given when the toolkit delivers an event to it.
class Receiver final : public QObject {
public:
    explicit Receiver(std::function<void()> onEvent) : onEvent_(std::move(onEvent)) {}

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        onMainQueue = platform::isMainThread() &&
                      DispatchQueue::currentLabel() == DispatchQueue::main().label();
        ++delivered;
        onEvent_();
        return true;
    }

    int delivered = 0;
    bool onMainQueue = false;

private:
    std::function<void()> onEvent_;
};

// The program on the machine's clock: its main run loop waits with the toolkit. Each run below
// ends by a stop, long before its generous limit, when the toolkit and the scheduler wake it.
class ToolkitEventLoopTest : public ::testing::Test {
protected:
    ToolkitEventLoopTest() { ensureApplication(); }

    static RunLoop::RunResult runUntilStopped() { return RunLoop::main().runFor(60); }

    platform::ScopedScheduler scheduler{platform::Scheduler::ClockKind::wallTime};
    ToolkitEventLoop loop;
};

// What reaches the toolkit (here a posted event, as the window system's input and the paint
// requests are) is delivered while the run loop waits, as main-queue work.
TEST_F(ToolkitEventLoopTest, DeliversTheToolkitsEventsWhileTheRunLoopWaits) {
    Receiver receiver([] { RunLoop::main().stop(); });
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    EXPECT_EQ(runUntilStopped(), RunLoop::RunResult::stopped);
    EXPECT_EQ(receiver.delivered, 1);
    EXPECT_TRUE(receiver.onMainQueue);

    // The toolkit's own timers too.
    bool fired = false;
    QTimer::singleShot(5, [&] {
        fired = true;
        RunLoop::main().stop();
    });
    EXPECT_EQ(runUntilStopped(), RunLoop::RunResult::stopped);
    EXPECT_TRUE(fired);
}

// While the toolkit waits, the scheduler's deadlines and other threads' work still wake it.
TEST_F(ToolkitEventLoopTest, TheProgramsDeadlinesAndWorkEndTheToolkitsWait) {
    bool due = false;
    DispatchQueue::main().asyncAfter(platform::DispatchTime::now() + 0.01, [&] {
        due = true;
        RunLoop::main().stop();
    });
    EXPECT_EQ(runUntilStopped(), RunLoop::RunResult::stopped);
    EXPECT_TRUE(due);

    bool submitted = false;
    std::thread other([&] {
        DispatchQueue::main().async([&] {
            submitted = true;
            RunLoop::main().stop();
        });
    });
    EXPECT_EQ(runUntilStopped(), RunLoop::RunResult::stopped);
    other.join();
    EXPECT_TRUE(submitted);
}

}  // namespace
}  // namespace zoral::ui
