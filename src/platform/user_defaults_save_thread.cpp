#include "platform/user_defaults_save_thread.h"

#include <utility>

namespace zoral::platform::detail {

SaveThread::SaveThread(std::function<void()> save) : save_(std::move(save)) {}

SaveThread::~SaveThread() {
    std::thread thread;
    {
        const MutexLock lock(mutex_);
        ending_ = true;
        thread = std::move(thread_);
    }
    changed_.notifyAll();
    if (thread.joinable())
        thread.join();
}

void SaveThread::request() {
    {
        const MutexLock lock(mutex_);
        requested_ = true;
        if (!thread_.joinable())
            thread_ = std::thread([this] { serve(); });
    }
    changed_.notifyAll();
}

void SaveThread::waitUntilIdle() {
    const MutexLock lock(mutex_);
    while (requested_ || running_)
        changed_.wait(mutex_);
}

void SaveThread::serve() {
    const MutexLock lock(mutex_);
    for (;;) {
        while (!requested_ && !ending_)
            changed_.wait(mutex_);
        if (!requested_)
            return;
        requested_ = false;
        running_ = true;
        {
            const MutexUnlock unlocked(mutex_);
            save_();
        }
        running_ = false;
        changed_.notifyAll();
    }
}

}  // namespace zoral::platform::detail
