// A measuring tool: the soak's gestures (apps/zoral-soak) on its worlds, with the hotkeys on and
// the front application of each world hung from its start to its end and no other fault. After
// every gesture it counts what the gesture cost on account of that application: the calls charged
// to it (each one waits for a time-out; a hit test that waits on the owner of the window under the
// point is charged to it too), the time-outs among them that the main thread waited out and those
// waited out elsewhere (the program's checks of whether it answers again), the events whose tap
// callback waited out a time-out, the hit tests made, how long the main queue could serve nothing,
// and the events the tap let pass unanswered. Prints the distribution over the run, and what the
// gestures after the first that waited on the application in its world cost. With --not-hung the
// same run with every application answering, for the main queue's waits of the gestures alone.
//
//   zoral-hung-soak [--seed N] [--gestures N] [--not-hung 1]

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/ax_access.h"
#include "desktop/unresponsive_applications.h"
#include "engine/assembly/engine.h"
#include "engine/windows/snapped_windows.h"
#include "engine_steps.h"
#include "platform/home.h"
#include "platform/output.h"
#include "platform/scheduler.h"
#include "platform/user_defaults.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "sim/event_taps.h"
#include "sim/hands.h"
#include "sim/world.h"
#include "sim/world_file.h"
#include "soak.h"
#include "support/main_queue_blocked_time.h"
#include "worlds/script.h"

namespace zoral::hung_soak {

using platform::Json;

struct Cost {
    std::string kind;
    std::int64_t calls = 0;
    std::int64_t mainThreadTimeOuts = 0;
    std::int64_t otherTimeOuts = 0;
    std::int64_t tapWaits = 0;
    std::int64_t hitTests = 0;
    double blocked = 0;
    std::int64_t tapTimedOut = 0;
    // Whether a gesture before it in its world waited on the application already.
    bool afterTheFirst = false;
};

const Json enabledKinds = Json::array({"menubarAppSwitcher", "appChain", "appCycle"});

class HungSoak {
public:
    HungSoak(std::uint64_t seed, std::int64_t gestures, bool hangs)
        : random_(seed), gestures_(gestures), hangs_(hangs) {}

    void run() {
        platform::output::setSink([](std::string_view) {});
        while (static_cast<std::int64_t>(costs_.size()) < gestures_)
            runWorld();
        platform::output::setSink({});
        report();
    }

private:
    void runWorld() {
        const Json worldFile = soak::makeWorld(random_);
        {
            sim::ScopedWorld world;
            sim::loadWorld(*world, worldFile);
            desktop::AXAccess::shared().setIsTrusted(world->isTrusted());
            world_runner::AttachedEngine engine;
            const auto steps = world_runner::engineSteps(engine);
            const auto run = [&](const Json& step) {
                worlds::runScript(Json::array({step}), steps);
            };
            // The hotkeys on, so that their first keys reach the engine inside the tap's callback.
            run(Json{
                {"meanwhile", {{"in", 0}, {"defaults", {{"key", "hotkeys"}, {"value", true}}}}}});
            run(Json{{"advance", 0}});
            run(Json{{"engine", true}});
            run(Json{{"enable", enabledKinds}});
            // The front application at the start stops answering for good.
            const desktop_calls::ProcessId hung = world->processIds().front();
            waitedOn_ = false;
            for (int i = 0; i < 100 && static_cast<std::int64_t>(costs_.size()) < gestures_; ++i)
                runGesture(*world, *engine.engine(), hung, run);
            // A gesture may have quit it.
            if (sim::Process* process = world->process(hung)) {
                process->hung = false;
            } else {
                ++quitWorlds_;
            }
            engine.detach();
            platform::Scheduler::current().runUntilIdle();
        }
        platform::Scheduler::current().runUntilIdle();
        engine::SnappedWindows::shared().removeAll();
        // The next world's processes are others, whatever their numbers.
        desktop::UnresponsiveApplications::shared().forgetAll();
        for (const auto* key : settings::Defaults::Keys::all())
            platform::UserDefaults::standard().setObject(std::nullopt, key->name());
    }

    template <class Run>
    void runGesture(sim::World& world, const engine::Engine& engine, desktop_calls::ProcessId hung,
                    const Run& run) {
        if (sim::Process* process = world.process(hung))
            process->hung = hangs_;
        const soak::Gesture gesture = soak::makeGesture(random_, world, 0);
        world.resetRoundTrips();
        auto& taps = sim::EventTaps::of(world);
        taps.clearRecords();
        Cost cost{.kind = gesture.kind};
        {
            const engine::testing::MainQueueBlockedTime blocked;
            for (const Json& step : gesture.steps)
                run(step);
            for (int waits = 0;
                 waits < 240 && (!soak::engineIsIdle(engine) || sim::Hands::of(world).isBusy());
                 ++waits) {
                run(Json{{"advance", 0.5}});
            }
            run(Json{{"advance", 1}});
            cost.blocked = blocked.seconds();
        }
        for (const auto& [key, count] : world.roundTrips()) {
            if (key.pid == hung)
                cost.calls += count;
        }
        cost.mainThreadTimeOuts = world.timeOutsOf(hung).mainThread;
        cost.otherTimeOuts = world.timeOutsOf(hung).otherThreads;
        for (const sim::TapRecord& record : taps.records())
            cost.tapWaits += record.timeOuts;
        cost.afterTheFirst = waitedOn_;
        waitedOn_ = waitedOn_ || cost.mainThreadTimeOuts > 0;
        const auto asked = world.roundTrips().find(
            {sim::RoundTrip::copyElementAtPosition, "", sim::World::systemWidePid});
        cost.hitTests = asked == world.roundTrips().end() ? 0 : asked->second;
        cost.tapTimedOut = taps.outcomeCount(sim::TapOutcome::timedOut);
        costs_.push_back(cost);
    }

    void report() const {
        std::map<std::int64_t, std::int64_t> byCalls;
        std::map<std::string, std::pair<std::int64_t, double>> worstByKind;
        std::int64_t askedTwice = 0;
        std::int64_t blockedOverOne = 0;
        std::int64_t tapTimedOut = 0;
        std::int64_t hitTests = 0;
        double longest = 0;
        for (const Cost& cost : costs_) {
            ++byCalls[cost.calls];
            askedTwice += cost.calls > 1 ? 1 : 0;
            // More than one call's patience (0.5 s) of waiting.
            blockedOverOne += cost.blocked > 0.55 ? 1 : 0;
            tapTimedOut += cost.tapTimedOut;
            hitTests += cost.hitTests;
            longest = std::max(longest, cost.blocked);
            auto& worst = worstByKind[cost.kind];
            worst.first = std::max(worst.first, cost.calls);
            worst.second = std::max(worst.second, cost.blocked);
        }
        std::cout << "zoral-hung-soak: " << costs_.size() << " gestures, the front application "
                  << (hangs_ ? "hung" : "answering") << "; in " << quitWorlds_
                  << " worlds a gesture quit it\n";
        std::cout << "  gestures by calls charged to it:";
        for (const auto& [calls, count] : byCalls)
            std::cout << " " << calls << ": " << count << ";";
        // The gestures after the first that waited on the application in its world.
        std::int64_t later = 0;
        std::int64_t laterTimeOuts = 0;
        std::int64_t laterPaying = 0;
        std::int64_t laterTapWaits = 0;
        std::int64_t firsts = 0;
        std::int64_t firstTimeOuts = 0;
        std::int64_t tapWaits = 0;
        std::int64_t checks = 0;
        for (const Cost& cost : costs_) {
            tapWaits += cost.tapWaits;
            checks += cost.otherTimeOuts;
            if (!cost.afterTheFirst) {
                if (cost.mainThreadTimeOuts > 0) {
                    ++firsts;
                    firstTimeOuts += cost.mainThreadTimeOuts;
                }
                continue;
            }
            ++later;
            laterTimeOuts += cost.mainThreadTimeOuts;
            laterPaying += cost.mainThreadTimeOuts > 0 ? 1 : 0;
            laterTapWaits += cost.tapWaits;
        }
        std::cout << "\n  time-outs waited out on the main thread: " << firstTimeOuts << " in the "
                  << firsts << " first gestures that waited on it in their world; " << laterTimeOuts
                  << " in the " << later << " gestures after those ("
                  << (later > 0 ? static_cast<double>(laterTimeOuts) / static_cast<double>(later)
                                : 0.0)
                  << " a gesture; " << laterPaying << " gestures waited)"
                  << "\n  events whose tap callback waited out a time-out: " << tapWaits
                  << " in all, " << laterTapWaits << " after the first"
                  << "\n  time-outs waited out off the main thread (checks): " << checks;
        std::cout << "\n  gestures that called it more than once: " << askedTwice
                  << "\n  gestures whose main queue waited more than one time-out: "
                  << blockedOverOne
                  << "\n  longest wait of the main queue in one gesture: " << longest << " s"
                  << "\n  hit tests in all: " << hitTests
                  << "\n  events the tap let pass unanswered: " << tapTimedOut
                  << "\n  by kind, the most calls and the longest wait:";
        for (const auto& [kind, worst] : worstByKind)
            std::cout << "\n    " << kind << ": " << worst.first << " calls, " << worst.second
                      << " s";
        std::cout << std::endl;
    }

    soak::Random random_;
    std::int64_t gestures_;
    bool hangs_;
    std::vector<Cost> costs_;
    // Whether a gesture in the world now waited on the hung application.
    bool waitedOn_ = false;
    // The worlds whose front application a gesture quit.
    std::int64_t quitWorlds_ = 0;
};

bool parse(std::string_view text, auto& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace zoral::hung_soak

int main(int argc, char** argv) {
    using namespace zoral;
    std::uint64_t seed = 1;
    std::int64_t gestures = 3000;
    int notHung = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const std::string_view value = argv[i + 1];
        const bool ok = option == "--seed"       ? hung_soak::parse(value, seed)
                        : option == "--gestures" ? hung_soak::parse(value, gestures)
                        : option == "--not-hung" ? hung_soak::parse(value, notHung)
                                                 : false;
        if (!ok) {
            std::cerr << "usage: zoral-hung-soak [--seed N] [--gestures N] [--not-hung 1]\n";
            return 2;
        }
    }
    const platform::TemporaryHomeDirectory home;
    world_runner::prepareToolkit(home.path());
    platform::ScopedScheduler scheduler;
    for (const auto* key : settings::Defaults::Keys::all())
        key->registerDefault();
    hung_soak::HungSoak(seed, gestures, notHung == 0).run();
    return 0;
}
