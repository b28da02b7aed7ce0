#pragma once

// The simulated trackpad's haptic engine: the patterns the program asked the default performer to
// play, with the virtual time of each request and whether it was felt. A machine whose trackpad has
// no haptic engine (a world can say so) takes the request and plays nothing, as the real one does.
// A run lasts for days: the requests are counted, and only the latest `keptRequests` kept.
//
// A component of the world: Haptics::of(world).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "desktop_calls/haptics.h"
#include "platform/thread_safety.h"
#include "sim/latest_records.h"

namespace zoral::sim {

class World;

struct HapticRequest {
    // Virtual seconds of the scheduler's clock when it was asked for.
    double time = 0;
    desktop_calls::NSHapticFeedbackPattern pattern =
        desktop_calls::NSHapticFeedbackPattern::generic;
    desktop_calls::NSHapticFeedbackPerformanceTime performanceTime =
        desktop_calls::NSHapticFeedbackPerformanceTime::default_;
    bool played = false;

    friend bool operator==(const HapticRequest&, const HapticRequest&) = default;
};

class Haptics {
public:
    static constexpr std::size_t keptRequests = 4096;

    static Haptics& of(World& world);
    static Haptics& current();

    bool hasHapticTrackpad() const;
    void setHasHapticTrackpad(bool present);

    // The latest requests, in order.
    std::vector<HapticRequest> requests() const;
    // Every request since the last reset, kept or not.
    std::int64_t requestCount() const;
    // How many patterns were felt since the last reset.
    std::size_t playedCount() const;
    void reset();

    void perform(desktop_calls::NSHapticFeedbackPattern pattern,
                 desktop_calls::NSHapticFeedbackPerformanceTime time);

private:
    mutable platform::Mutex mutex_;
    bool hasHapticTrackpad_ ZORAL_GUARDED_BY(mutex_) = true;
    LatestRecords<HapticRequest, keptRequests> requests_ ZORAL_GUARDED_BY(mutex_);
    std::size_t played_ ZORAL_GUARDED_BY(mutex_) = 0;
};

}  // namespace zoral::sim
