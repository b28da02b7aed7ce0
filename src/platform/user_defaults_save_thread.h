#pragma once

// The thread that the saves behind the writes run on when the scheduler keeps the machine's clock.
// That scheduler serves every queue on the main thread, so a save run there (writing the file,
// flushing it and its folder to the disk, renaming it into place) would hold the main queue and the
// event tap for as long; the system's own background queues have threads of their own. On the
// virtual clock saves stay in the scheduler's order, so tests stay deterministic.
//
// A save saves every domain that waits for one, so requests made while a save waits or runs add
// one more save, not one each. The thread starts at the first request.

#include <functional>
#include <thread>

#include "platform/thread_safety.h"

namespace zoral::platform::detail {

class SaveThread {
public:
    explicit SaveThread(std::function<void()> save);
    // Runs the save asked for and not yet run, if any, then ends the thread.
    ~SaveThread();
    SaveThread(const SaveThread&) = delete;
    SaveThread& operator=(const SaveThread&) = delete;

    // Asks for a save on the thread; returns at once.
    void request();
    // Returns once no save is asked for or running.
    void waitUntilIdle();

private:
    void serve();

    const std::function<void()> save_;
    Mutex mutex_;
    ConditionVariable changed_;
    bool requested_ ZORAL_GUARDED_BY(mutex_) = false;
    bool running_ ZORAL_GUARDED_BY(mutex_) = false;
    bool ending_ ZORAL_GUARDED_BY(mutex_) = false;
    std::thread thread_ ZORAL_GUARDED_BY(mutex_);
};

// Sends the user defaults' saves behind the writes to their save thread on the virtual clock too,
// as the machine's clock does; each of those saves calls `onSaveThread` once it has taken the
// values and before it writes them. None ends it. For tests of that thread (user_defaults.cpp).
void setSaveThreadForTesting(std::function<void()> onSaveThread);

}  // namespace zoral::platform::detail
