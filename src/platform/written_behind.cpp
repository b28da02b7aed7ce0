#include "platform/written_behind.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/dispatch.h"
#include "platform/process_state.h"
#include "platform/scheduler.h"
#include "platform/thread_safety.h"
#include "platform/user_defaults_save_thread.h"

namespace zoral::platform {

struct WrittenBehind::Core {
    Core(std::string label, double after, Save work)
        : queue(std::move(label), DispatchQoS::utility), delay(after), save(std::move(work)) {}

    // Saves when a change waits; true when nothing waits any more.
    bool saveIfWaiting() {
        const MutexLock lock(saving);
        if (ended)
            return true;
        {
            const MutexLock state(mutex);
            if (!waiting)
                return true;
            // A change from now on waits for a save of its own: this one may have taken its
            // values before it.
            waiting = false;
        }
        if (save())
            return true;
        const MutexLock state(mutex);
        waiting = true;
        return false;
    }

    // The last save; none after it.
    void finish() {
        (void)saveIfWaiting();
        const MutexLock lock(saving);
        ended = true;
    }

    const DispatchQueue queue;
    const double delay;
    const Save save;
    // Held through a save, so that saves follow one another and the last one holds the latest
    // values. Taken before `mutex`, never while holding it.
    Mutex saving;
    bool ended ZORAL_GUARDED_BY(saving) = false;
    Mutex mutex;
    bool waiting ZORAL_GUARDED_BY(mutex) = false;
    bool ending ZORAL_GUARDED_BY(mutex) = false;
    // The save waiting on a scheduler's clock: the scheduler, and the save's number.
    Scheduler* scheduledOn ZORAL_GUARDED_BY(mutex) = nullptr;
    std::uint64_t scheduledSave ZORAL_GUARDED_BY(mutex) = 0;
    std::uint64_t lastSave ZORAL_GUARDED_BY(mutex) = 0;
    // Made at the first save on the machine's clock.
    std::unique_ptr<detail::SaveThread> thread ZORAL_GUARDED_BY(mutex);
};

namespace {

using Core = WrittenBehind::Core;

// Every file of the process written behind, for its termination.
struct FilesWrittenBehind {
    Mutex mutex;
    std::vector<std::weak_ptr<Core>> cores ZORAL_GUARDED_BY(mutex);
};

FilesWrittenBehind& files() {
    return processPart<FilesWrittenBehind>();
}

// A save waiting on a scheduler's clock. Dropped with its scheduler before it ran, it leaves the
// way open for the next change to ask for another.
class PendingSave {
public:
    PendingSave(std::weak_ptr<Core> core, std::uint64_t number)
        : core_(std::move(core)), number_(number) {}
    ~PendingSave() { forget(); }
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;

    void run() {
        // Changes from here on ask for a save of their own.
        forget();
        const auto core = core_.lock();
        if (!core)
            return;
        if (Scheduler::current().isVirtual()) {
            (void)core->saveIfWaiting();
            return;
        }
        const MutexLock lock(core->mutex);
        if (core->ending)
            return;
        if (!core->thread) {
            core->thread = std::make_unique<detail::SaveThread>(
                [saved = core.get()] { (void)saved->saveIfWaiting(); });
        }
        core->thread->request();
    }

private:
    void forget() {
        const auto core = core_.lock();
        if (!core)
            return;
        const MutexLock lock(core->mutex);
        if (core->scheduledSave == number_) {
            core->scheduledOn = nullptr;
            core->scheduledSave = 0;
        }
    }

    const std::weak_ptr<Core> core_;
    const std::uint64_t number_;
};

}  // namespace

WrittenBehind::WrittenBehind(std::string label, double delay, Save save)
    : core_(std::make_shared<Core>(std::move(label), delay, std::move(save))) {
    FilesWrittenBehind& all = files();
    const MutexLock lock(all.mutex);
    all.cores.push_back(core_);
}

WrittenBehind::~WrittenBehind() {
    {
        FilesWrittenBehind& all = files();
        const MutexLock lock(all.mutex);
        std::erase_if(all.cores, [&](const std::weak_ptr<Core>& core) {
            return core.expired() || core.lock() == core_;
        });
    }
    std::unique_ptr<detail::SaveThread> thread;
    {
        const MutexLock lock(core_->mutex);
        core_->ending = true;
        thread = std::move(core_->thread);
    }
    // Runs the save it was asked for, if any, and ends.
    thread.reset();
    core_->finish();
}

void WrittenBehind::changed() {
    Scheduler& scheduler = Scheduler::current();
    std::uint64_t number = 0;
    {
        const MutexLock lock(core_->mutex);
        core_->waiting = true;
        if (core_->ending || core_->scheduledOn == &scheduler)
            return;
        core_->scheduledOn = &scheduler;
        number = core_->scheduledSave = ++core_->lastSave;
    }
    const auto save = std::make_shared<PendingSave>(core_, number);
    core_->queue.asyncAfter(scheduler.now() + core_->delay, [save] { save->run(); });
}

bool WrittenBehind::saveNow() {
    return core_->saveIfWaiting();
}

bool WrittenBehind::isWaiting() const {
    const MutexLock lock(core_->mutex);
    return core_->waiting;
}

bool WrittenBehind::saveAllNow() {
    std::vector<std::shared_ptr<Core>> cores;
    {
        FilesWrittenBehind& all = files();
        const MutexLock lock(all.mutex);
        for (const auto& core : all.cores) {
            if (auto alive = core.lock())
                cores.push_back(std::move(alive));
        }
    }
    bool saved = true;
    for (const auto& core : cores)
        saved = core->saveIfWaiting() && saved;
    return saved;
}

}  // namespace zoral::platform
