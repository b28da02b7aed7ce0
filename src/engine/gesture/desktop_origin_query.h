#pragma once

// The classification's questions answered from the desktop model for the element under the
// pointer at a gesture's start, and the origin made from what was read once the classification
// has decided. Each answer is read when it is asked, as the classification orders the questions;
// what the origin is made of (the element, its window, the tab, the tile's application) is kept.

#include <memory>
#include <optional>
#include <string>

#include "desktop/ax_vocabulary.h"
#include "desktop/ui_element.h"
#include "desktop_calls/events.h"
#include "engine/gesture/origin_query.h"
#include "engine/model/engine_settings.h"
#include "engine/model/origin.h"

namespace zoral::desktop {
class Application;
class DockItem;
class MinDockItem;
class MissionControlSpace;
class Tab;
class Window;
}  // namespace zoral::desktop

namespace zoral::engine {

class DesktopOriginQuery final : public OriginQuery {
public:
    // Reads the element that stands for the location (logging when it is not the one found), its
    // application's bundle identifier and its role. The settings are asked as the questions come.
    DesktopOriginQuery(const desktop_calls::CGEvent& event, desktop::UIElementRef element,
                       const EngineSettings& settings);

    std::optional<desktop::Role> role() override { return role_; }
    std::optional<desktop::Subrole> subrole() override;
    bool hasAncestorWithRole(desktop::Role role) override;
    bool isBlacklisted() override;
    bool isSuperModifierHeld() override;
    bool isMissionControlSpace() override;
    bool isApplicationTile() override;
    bool hasTileApplication() override;
    bool isTileApplicationBlacklisted() override;
    bool requiresSuperModifier() override;
    bool hasTileApplicationWindow() override;
    bool isMinimizedWindowTile() override;
    bool isOutsideVisibleFrame() override;
    bool isMenuBarWindowFullscreen() override;
    bool hasWindow() override;
    bool isUnclosableSystemDialog() override;
    double offsetBelowWindowTop() override;
    bool isMissionControlShowing() override;
    bool isOnTab() override;
    double titlebarHeight() override;

    // The origin of the type the classification chose, made of what the answers read.
    Origin origin(OriginType type);

private:
    desktop_calls::CGEvent event_;
    desktop::UIElementRef element_;
    std::string bundleIdentifier_;
    std::optional<desktop::Role> role_;

    std::shared_ptr<desktop::MissionControlSpace> space_;
    std::shared_ptr<desktop::DockItem> tile_;
    std::shared_ptr<desktop::Application> tileApplication_;
    std::shared_ptr<desktop::MinDockItem> minimizedTile_;
    std::shared_ptr<desktop::Application> menuBarApplication_;
    std::shared_ptr<desktop::Window> window_;
    double windowTop_ = 0;
    std::shared_ptr<desktop::Tab> tab_;
    const EngineSettings& settings_;
};

}  // namespace zoral::engine
