#include "platform/written_behind.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/scheduler.h"
#include "support/virtual_clock.h"

namespace zoral::platform {
namespace {

// A file that counts its saves and keeps the value each one took.
class WrittenBehindTest : public zoral::testing::VirtualClockTest {
protected:
    std::unique_ptr<WrittenBehind> makeFile(double delay = 1.0) {
        return std::make_unique<WrittenBehind>("test.save", delay, [this] {
            ++saves;
            saved = value;
            return savesGetThrough;
        });
    }

    int value = 0;
    int saves = 0;
    int saved = -1;
    bool savesGetThrough = true;
};

// A burst of changes makes one save, a delay after the first, and it holds the last of them. What
// waits is saved at once when asked, by the termination (every file of the process) and by the end
// of its owner; when nothing waits, nothing is written.
TEST_F(WrittenBehindTest, ABurstOfChangesMakesOneSaveAndWhatWaitsIsSavedAtOnceWhenAsked) {
    auto file = makeFile();
    for (value = 1; value <= 10; ++value) {
        file->changed();
        scheduler().advance(0.05);
    }
    value = 10;
    EXPECT_EQ(saves, 0) << "within the delay";
    EXPECT_TRUE(file->isWaiting());
    scheduler().advance(0.6);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(saved, 10);
    EXPECT_FALSE(file->isWaiting());
    scheduler().advance(5);
    EXPECT_EQ(saves, 1) << "nothing changed since";

    struct Case {
        const char* what;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"asked", [&] { EXPECT_TRUE(file->saveNow()); }},
        {"the termination", [] { EXPECT_TRUE(WrittenBehind::saveAllNow()); }},
        {"the owner's end", [&] { file.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = saves;
        ++value;
        file->changed();
        c.save();
        EXPECT_EQ(saves, before + 1);
        EXPECT_EQ(saved, value);
        scheduler().advance(2);
        EXPECT_EQ(saves, before + 1) << "the save behind finds nothing left";
        if (file) {
            EXPECT_TRUE(file->saveNow());
            EXPECT_EQ(saves, before + 1) << "nothing waits";
        }
    }
    EXPECT_TRUE(WrittenBehind::saveAllNow()) << "a file that has ended is no more";
    EXPECT_EQ(saves, 4);
}

// A save that fails keeps its changes waiting: the termination, or the next change's save, gets
// them through once the file can be written. A scheduler torn down with the save still waiting
// drops it, and the next change asks for another on the scheduler in place then.
TEST_F(WrittenBehindTest, AFailedOrDroppedSaveLeavesTheChangesWaiting) {
    auto file = makeFile();
    savesGetThrough = false;
    value = 1;
    file->changed();
    scheduler().advance(1);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(file->isWaiting());
    EXPECT_FALSE(WrittenBehind::saveAllNow());
    savesGetThrough = true;
    value = 2;
    file->changed();
    scheduler().advance(1);
    EXPECT_EQ(saved, 2);
    EXPECT_FALSE(file->isWaiting());

    {
        const ScopedScheduler dropped;
        value = 3;
        file->changed();
    }
    EXPECT_TRUE(file->isWaiting());
    value = 4;
    file->changed();
    scheduler().advance(1);
    EXPECT_EQ(saved, 4);
    EXPECT_FALSE(file->isWaiting());
}

// On the machine's clock the save runs on a thread of its own, not on the scheduler's, which
// serves the main queue.
TEST(WrittenBehindOnTheMachinesClock, SavesOnAThreadOfItsOwn) {
    const ScopedScheduler machine(Scheduler::ClockKind::wallTime);
    std::atomic<bool> done{false};
    std::thread::id savedOn;
    WrittenBehind file("test.save", 0.01, [&] {
        savedOn = std::this_thread::get_id();
        done = true;
        machine->wake();
        return true;
    });
    file.changed();
    ASSERT_TRUE(machine->runUntil([&] { return done.load(); }, 60));
    EXPECT_NE(savedOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace zoral::platform
