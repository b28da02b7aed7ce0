// The platform's haptic feedback, answered by the simulated trackpad.

#include "sim/haptics.h"

#include "platform/dispatch_time.h"
#include "sim/world.h"

namespace zoral::sim {

Haptics& Haptics::of(World& world) {
    return world.component<Haptics>();
}

Haptics& Haptics::current() {
    return of(World::current());
}

bool Haptics::hasHapticTrackpad() const {
    const platform::MutexLock lock(mutex_);
    return hasHapticTrackpad_;
}

void Haptics::setHasHapticTrackpad(bool present) {
    const platform::MutexLock lock(mutex_);
    hasHapticTrackpad_ = present;
}

std::vector<HapticRequest> Haptics::requests() const {
    const platform::MutexLock lock(mutex_);
    return {requests_.records().begin(), requests_.records().end()};
}

std::int64_t Haptics::requestCount() const {
    const platform::MutexLock lock(mutex_);
    return requests_.count();
}

std::size_t Haptics::playedCount() const {
    const platform::MutexLock lock(mutex_);
    return played_;
}

void Haptics::reset() {
    const platform::MutexLock lock(mutex_);
    requests_.clear();
    played_ = 0;
}

void Haptics::perform(desktop_calls::NSHapticFeedbackPattern pattern,
                      desktop_calls::NSHapticFeedbackPerformanceTime time) {
    const double now = platform::DispatchTime::now().uptimeSeconds();
    const platform::MutexLock lock(mutex_);
    requests_.add(
        {.time = now, .pattern = pattern, .performanceTime = time, .played = hasHapticTrackpad_});
    if (hasHapticTrackpad_)
        ++played_;
}

}  // namespace zoral::sim

namespace zoral::desktop_calls {

void hapticPerform(NSHapticFeedbackPattern pattern, NSHapticFeedbackPerformanceTime time) {
    sim::Haptics::current().perform(pattern, time);
}

}  // namespace zoral::desktop_calls
