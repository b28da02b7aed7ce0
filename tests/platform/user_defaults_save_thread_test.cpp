// The thread that saves behind the writes on the machine's clock: its saves run off the caller's
// thread, requests made meanwhile fold into one more save, and its end runs what was asked.

#include "platform/user_defaults_save_thread.h"

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace zoral::platform::detail {
namespace {

TEST(SaveThreadTest, RequestsWhileASaveRunsMakeOneMoreSaveOffTheCallersThread) {
    std::promise<void> started;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    int saves = 0;
    std::thread::id ranOn;
    SaveThread thread([&] {
        ranOn = std::this_thread::get_id();
        if (++saves == 1) {
            started.set_value();
            released.wait();
        }
    });

    thread.request();
    started.get_future().wait();
    for (int i = 0; i < 3; ++i)
        thread.request();
    release.set_value();
    thread.waitUntilIdle();

    // Read after waitUntilIdle, which orders them after the saves.
    EXPECT_EQ(saves, 2);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(SaveThreadTest, ItsEndRunsTheSaveAskedFor) {
    for (const int requests : {0, 1}) {
        SCOPED_TRACE(requests);
        std::atomic<int> saves{0};
        {
            SaveThread thread([&saves] { ++saves; });
            for (int i = 0; i < requests; ++i)
                thread.request();
        }
        EXPECT_EQ(saves.load(), requests);
    }
}

}  // namespace
}  // namespace zoral::platform::detail
