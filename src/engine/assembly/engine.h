#pragma once

// The engine assembled, at the head of the gesture's road, since it puts together every step after
// it: the core with its event tap, whose gestures are handed the real action resolution, the
// action executor and the tooltip controller, and the engine's settings, made and followed here
// and handed to every part that reads them. There is no engine without the Accessibility
// permission; the tap comes with the core (or is missing when the system refuses it) and is
// invalidated before the core goes, since the tap's handler holds the core. Its owner replaces it
// when the permission or a tap-related setting changes. Main thread only.

#include <memory>

#include "engine/actions/action_executor.h"
#include "engine/gesture/gesture_services.h"
#include "engine/input/zoral_core.h"
#include "engine/tooltips/tooltips.h"

namespace zoral::engine {

class Engine {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // The engine, or nothing without the permission; the cursor is allowed to change while the
    // program is in the background, as the tooltips need. The screens are its owner's to rebuild
    // (at start-up and when the displays or the appearance change), not the engine's.
    // The tooltips are the program's one controller (or what stands between it and the engine),
    // the one the preferences rebuild at a new tooltip size.
    static std::unique_ptr<Engine> start(std::shared_ptr<Tooltips> tooltips);

    Engine(Passkey, std::unique_ptr<SettingsFollower> follower, GestureServices services,
           std::shared_ptr<ZoralCore> core);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const std::shared_ptr<ZoralCore>& core() const { return core_; }
    const GestureServices& services() const { return services_; }
    // Whether the system gave the core its tap: without it no gesture reaches the engine.
    bool isListening() const { return core_->eventTap() != nullptr; }

private:
    // The engine's settings follow the settings store while the engine lives; a gesture that
    // outlives it reads the values last followed.
    std::unique_ptr<SettingsFollower> follower_;
    GestureServices services_;
    std::shared_ptr<ZoralCore> core_;
};

}  // namespace zoral::engine
