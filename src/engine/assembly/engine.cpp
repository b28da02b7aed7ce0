#include "engine/assembly/engine.h"

#include <utility>

#include "desktop_calls/cursor.h"
#include "engine/resolution/desktop_action_resolver.h"

namespace zoral::engine {

std::unique_ptr<Engine> Engine::start(std::shared_ptr<Tooltips> tooltips) {
    auto follower = std::make_unique<SettingsFollower>();
    const auto& settings = follower->settings();
    GestureServices services{
        .resolver = std::make_shared<DesktopActionResolver>(settings),
        .performer = std::make_shared<ActionExecutor>(settings),
        .tooltips = std::move(tooltips),
        .settings = settings,
    };
    auto core = ZoralCore::make(services);
    if (!core)
        return nullptr;
    // The tooltips hide the cursor while the program is in the background.
    desktop_calls::setSetsCursorInBackground(true);
    return std::make_unique<Engine>(Passkey{}, std::move(follower), std::move(services),
                                    std::move(core));
}

Engine::Engine(Passkey, std::unique_ptr<SettingsFollower> follower, GestureServices services,
               std::shared_ptr<ZoralCore> core)
    : follower_(std::move(follower)), services_(std::move(services)), core_(std::move(core)) {}

Engine::~Engine() {
    if (core_->eventTap())
        core_->eventTap()->invalidate();
}

}  // namespace zoral::engine
