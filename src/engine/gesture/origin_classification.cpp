#include "engine/gesture/origin_classification.h"

namespace zoral::engine {

namespace {

using desktop::Role;
using desktop::Subrole;

// A Dock tile: the application's first window when the super modifier opens it as a window
// gesture, else the tile itself; a minimised window's tile.
std::optional<OriginType> dockTileOrigin(OriginQuery& query, bool superHeld) {
    if (!query.isApplicationTile())
        return query.isMinimizedWindowTile() ? std::optional(OriginType::minDockItem)
                                             : std::nullopt;
    if (!query.hasTileApplication())
        return std::nullopt;
    // The tile belongs to the Dock, so the check on the element's application passed it; the
    // application it stands for is the one the user excluded.
    if (!superHeld && query.isTileApplicationBlacklisted())
        return std::nullopt;
    if (superHeld && !query.requiresSuperModifier()) {
        if (!query.hasTileApplicationWindow())
            return std::nullopt;
        return OriginType::window;
    }
    return OriginType::dockItem;
}

// The menu bar, its application menus, or the bare application element, above the visible frame.
std::optional<OriginType> menuBarOrigin(OriginQuery& query, Role role) {
    if (!query.isOutsideVisibleFrame())
        return std::nullopt;
    const bool fullScreen = query.isMenuBarWindowFullscreen();
    if (role == Role::menuBar)
        return fullScreen ? OriginType::menubarFS : OriginType::menubar;
    if (role == Role::menuBarItem)
        return fullScreen ? OriginType::menuFS : OriginType::menu;
    return OriginType::menubar;
}

// A part of a window: the whole window with the super modifier or in Mission Control, a tab, or,
// near the top, the toolbar, the traffic lights or the title bar.
std::optional<OriginType> windowPartOrigin(OriginQuery& query, std::optional<Role> role,
                                           bool superHeld) {
    if (!query.hasWindow() || query.isUnclosableSystemDialog())
        return std::nullopt;
    const double offset = query.offsetBelowWindowTop();

    if (superHeld)
        return OriginType::window;
    if (query.isMissionControlShowing())
        return OriginType::mcWindow;
    if (query.isOnTab())
        return OriginType::tab;

    if (offset > originTopZone)
        return std::nullopt;
    if (role == Role::menu || role == Role::menuItem || role == Role::popover ||
        query.hasAncestorWithRole(Role::popover)) {
        return std::nullopt;
    }
    if (role == Role::toolbar || query.hasAncestorWithRole(Role::toolbar))
        return OriginType::toolbar;
    const auto subrole = query.subrole();
    if (subrole == Subrole::closeButton || subrole == Subrole::minimizeButton ||
        subrole == Subrole::fullScreenButton) {
        return OriginType::trafficLights;
    }
    if (query.titlebarHeight() >= offset)
        return OriginType::titlebar;
    return std::nullopt;
}

}  // namespace

std::optional<OriginType> classifyOrigin(OriginQuery& query) {
    const std::optional<Role> role = query.role();
    const bool superHeld = query.isSuperModifierHeld();
    if (query.isBlacklisted() && !superHeld && role != Role::menuBar)
        return std::nullopt;

    if (query.isMissionControlSpace())
        return OriginType::mcSpace;
    if (role == Role::dockItem)
        return dockTileOrigin(query, superHeld);

    const bool menuBarRole = role == Role::menuBar || role == Role::application ||
                             (role == Role::menuBarItem && query.subrole() != Subrole::menuExtra);
    if (menuBarRole)
        return menuBarOrigin(query, *role);

    return windowPartOrigin(query, role, superHeld);
}

}  // namespace zoral::engine
