#include "platform/run_loop.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/date.h"
#include "platform/dispatch.h"
#include "support/environment.h"
#include "support/virtual_clock.h"

namespace zoral::platform {
namespace {

using RunLoopTest = zoral::testing::VirtualClockTest;

TEST_F(RunLoopTest, RunTurnsTheMainQueueUntilStopped) {
    const DispatchTime start = DispatchTime::now();
    int ticks = 0;
    for (int i = 1; i <= 3; ++i) {
        DispatchQueue::main().asyncAfter(start + i, [&] {
            if (++ticks == 2)
                RunLoop::main().stop();
        });
    }
    RunLoop::main().run();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(DispatchTime::now(), start + 2.0);
    EXPECT_EQ(RunLoop::main().runDepth(), 0);
}

TEST_F(RunLoopTest, StopBeforeRunEndsTheNextRunAtOnce) {
    RunLoop::main().stop();
    bool ran = false;
    DispatchQueue::main().async([&] { ran = true; });
    RunLoop::main().run();
    EXPECT_FALSE(ran);
    EXPECT_EQ(RunLoop::main().runFor(1.0), RunLoop::RunResult::timedOut);
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, StopEndsTheInnermostRun) {
    std::vector<std::string> order;
    DispatchQueue::main().async([&] {
        DispatchQueue::global().asyncAfter(DispatchTime::now() + 1, [&] {
            order.push_back("inner stop");
            RunLoop::main().stop();
        });
        RunLoop::main().run();  // nested: other queues keep running
        order.push_back("inner returned");
        RunLoop::main().stop();
    });
    RunLoop::main().run();
    order.push_back("outer returned");
    EXPECT_EQ(order, (std::vector<std::string>{"inner stop", "inner returned", "outer returned"}));
}

// Runs in different contexts nest by the order they began: a stop ends the one
// that began last, and a timed run may end by its time while a later one goes on.
TEST_F(RunLoopTest, AStopEndsTheRunThatBeganLast) {
    std::vector<std::string> order;
    const auto nested = [&](const std::string& name) {
        return [&order, name] {
            RunLoop::main().run();
            order.push_back(name + " returned");
        };
    };
    DispatchQueue first("first");
    DispatchQueue second("second");
    first.async(nested("first"));
    second.async(nested("second"));
    EXPECT_EQ(RunLoop::main().runFor(1.0), RunLoop::RunResult::timedOut);
    EXPECT_EQ(RunLoop::main().runDepth(), 2) << "the items' runs go on";
    RunLoop::main().stop();
    scheduler().runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"second returned"}));
    RunLoop::main().stop();
    scheduler().runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"second returned", "first returned"}));
    EXPECT_EQ(RunLoop::main().runDepth(), 0);
}

TEST_F(RunLoopTest, AnotherThreadCanStopTheRun) {
    std::thread stopper;
    DispatchQueue::main().async([&] { stopper = std::thread([] { RunLoop::main().stop(); }); });
    RunLoop::main().run();  // waits for the other thread instead of returning when idle
    stopper.join();
    SUCCEED();
}

TEST_F(RunLoopTest, SignalledSourcesPerformOnceWhileAttached) {
    int performed = 0;
    auto source = std::make_shared<RunLoopSource>([&] {
        EXPECT_TRUE(isMainThread());
        ++performed;
    });
    RunLoop& loop = RunLoop::main();
    loop.addSource(source, RunLoopMode::commonModes);
    EXPECT_TRUE(loop.containsSource(source, RunLoopMode::commonModes));
    EXPECT_FALSE(loop.containsSource(source, RunLoopMode::defaultMode));

    source->signal();
    source->signal();
    EXPECT_EQ(performed, 0) << "a source performs as later main-queue work";
    scheduler().runUntilIdle();
    EXPECT_EQ(performed, 1) << "signals before the perform are coalesced";

    source->signal();
    loop.removeSource(source, RunLoopMode::commonModes);
    scheduler().runUntilIdle();
    EXPECT_EQ(performed, 1) << "a removed source never performs";

    loop.addSource(source, RunLoopMode::defaultMode);
    source->signal();
    source->invalidate();
    scheduler().runUntilIdle();
    EXPECT_EQ(performed, 1) << "an invalidated source never performs";

    auto released = std::make_shared<RunLoopSource>([&] { ++performed; });
    loop.addSource(released, RunLoopMode::defaultMode);
    released->signal();
    loop.removeSource(released, RunLoopMode::defaultMode);
    released.reset();
    scheduler().runUntilIdle();
    EXPECT_EQ(performed, 1);
}

// A waiter as a window system's event loop is one: it waits on a condition of its own, which its
// wake ends, and records how the run loop asked it to wait.
class RecordingWaiter final : public RunLoopWaiter {
public:
    struct Wait {
        std::optional<std::chrono::nanoseconds> timeout;
        bool onMainQueue;
    };

    void wait(std::optional<std::chrono::nanoseconds> timeout) override {
        waits.push_back({timeout, isMainThread() && DispatchQueue::currentLabel() ==
                                                        DispatchQueue::main().label()});
        if (during)
            std::exchange(during, {})();
        std::unique_lock lock(mutex_);
        const auto woken = [this] { return std::exchange(woken_, false); };
        if (timeout) {
            changed_.wait_for(lock, *timeout, woken);
        } else {
            changed_.wait(lock, woken);
        }
    }
    void wake() override {
        {
            const std::lock_guard lock(mutex_);
            woken_ = true;
        }
        changed_.notify_all();
    }

    std::vector<Wait> waits;
    // Runs once, in the next wait, as an event's handler would.
    std::function<void()> during;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool woken_ = false;
};

// On the machine's clock the main run loop waits through its waiter, for as long as the next
// deadline is away, and what the waiter does meanwhile is main-queue work: main-queue work waits
// for the wait to end, and a wait never begins while main-queue work holds the queue.
TEST(RunLoopWaiter, WaitsUntilTheNextDeadlineAsMainQueueWork) {
    ScopedScheduler scheduler(Scheduler::ClockKind::wallTime);
    RecordingWaiter waiter;
    RunLoop::main().setWaiter(&waiter);
    std::vector<std::string> order;
    waiter.during = [&] {
        DispatchQueue::main().async([&] { order.push_back("main-queue work"); });
        order.push_back("in the wait");
    };
    DispatchQueue::main().asyncAfter(DispatchTime::now() + 0.05, [&] {
        // Holds the main queue while it sleeps: the run loop waits without the waiter.
        const std::size_t before = waiter.waits.size();
        sleepFor(0.01);
        EXPECT_EQ(waiter.waits.size(), before);
        RunLoop::main().stop();
    });
    EXPECT_EQ(RunLoop::main().runFor(60), RunLoop::RunResult::stopped);
    RunLoop::main().setWaiter(nullptr);

    ASSERT_FALSE(waiter.waits.empty());
    EXPECT_EQ(order, (std::vector<std::string>{"in the wait", "main-queue work"}));
    for (const auto& wait : waiter.waits) {
        ASSERT_TRUE(wait.timeout);
        EXPECT_LE(*wait.timeout, std::chrono::milliseconds(50));
        EXPECT_TRUE(wait.onMainQueue);
    }
}

// While nothing is due the waiter waits to the end of the run, and work that another thread
// submits ends the wait.
TEST(RunLoopWaiter, AnotherThreadsWorkEndsTheWait) {
    ScopedScheduler scheduler(Scheduler::ClockKind::wallTime);
    RecordingWaiter waiter;
    RunLoop::main().setWaiter(&waiter);
    std::thread submitter;
    bool ran = false;
    waiter.during = [&] {
        submitter = std::thread([&] {
            DispatchQueue::main().async([&] {
                ran = true;
                RunLoop::main().stop();
            });
        });
    };
    EXPECT_EQ(RunLoop::main().runFor(60), RunLoop::RunResult::stopped);
    submitter.join();
    RunLoop::main().setWaiter(nullptr);
    EXPECT_TRUE(ran);
    ASSERT_FALSE(waiter.waits.empty());
    ASSERT_TRUE(waiter.waits.front().timeout);
    EXPECT_GT(*waiter.waits.front().timeout, std::chrono::seconds(59)) << "no polling";
}

class LogTime : public ::testing::Test {
protected:
    zoral::testing::ScopedTimeZone utc_{"UTC"};
};

TEST_F(LogTime, FormatsHoursToHundredthsTruncated) {
    const Date midnight = Date::fromUnixTime(1767571200.0);  // 2026-01-05 00:00:00 UTC
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "00:00:00.00"},      {0.29, "00:00:00.29"},      {0.999, "00:00:00.99"},
        {3723.456, "01:02:03.45"}, {86399.999, "23:59:59.99"}, {-0.5, "23:59:59.50"},
    };
    for (const auto& [offset, text] : cases) {
        EXPECT_EQ(formatLogTime(midnight + offset), text) << offset;
    }
    EXPECT_EQ(formatLogTime(Date{std::numeric_limits<double>::quiet_NaN()}), "--:--:--.--");
}

TEST_F(LogTime, VirtualDatesFollowTheVirtualClock) {
    ScopedScheduler scheduler(Scheduler::ClockKind::virtualTime, Date::fromUnixTime(1767603600.0));
    EXPECT_EQ(formatLogTime(Date::now()), "09:00:00.00");
    scheduler->advance(61.25);
    EXPECT_EQ(formatLogTime(Date::now()), "09:01:01.25");
    EXPECT_DOUBLE_EQ(Date::now() - Date::fromUnixTime(1767603600.0), 61.25);
}

}  // namespace
}  // namespace zoral::platform
