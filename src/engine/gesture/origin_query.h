#pragma once

// What the classification of a gesture's start needs to know of the desktop: the element under
// the pointer, its window and application, the Dock tile it may be, the menu bar it may be in, and
// the settings that choose among origins. The classification asks; it never reads the desktop
// itself, so that it can be driven by a plain record of answers.
//
// The classification asks in the order in which the answers cost least: an implementation that
// reads the desktop should read only what it is asked, when it is asked, since each read is a
// message to another process inside the event tap's callback.

#include <optional>

#include "desktop/ax_vocabulary.h"

namespace zoral::engine {

class OriginQuery {
public:
    virtual ~OriginQuery() = default;

    // --- The element under the pointer
    virtual std::optional<desktop::Role> role() = 0;
    virtual std::optional<desktop::Subrole> subrole() = 0;
    virtual bool hasAncestorWithRole(desktop::Role role) = 0;
    // Whether the user excluded its application.
    virtual bool isBlacklisted() = 0;
    // Whether the event holds every flag of "superModifier".
    virtual bool isSuperModifierHeld() = 0;
    virtual bool isMissionControlSpace() = 0;

    // --- A Dock tile
    // Whether it is an application's tile.
    virtual bool isApplicationTile() = 0;
    // Whether the application the tile stands for is found (by its URL and bundle identifier).
    virtual bool hasTileApplication() = 0;
    virtual bool isTileApplicationBlacklisted() = 0;
    // "requireSuperMod".
    virtual bool requiresSuperModifier() = 0;
    // Whether the tile's application has a window that is not minimised.
    virtual bool hasTileApplicationWindow() = 0;
    // Whether it is the tile of a minimised window.
    virtual bool isMinimizedWindowTile() = 0;

    // --- The menu bar
    // Whether the pointer is outside the visible frame of the screen under it.
    virtual bool isOutsideVisibleFrame() = 0;
    // Whether the window that the menu bar stands for (the application's main window, else the
    // element's own) is in full screen.
    virtual bool isMenuBarWindowFullscreen() = 0;

    // --- The element's window
    virtual bool hasWindow() = 0;
    // A system dialog without an enabled close button.
    virtual bool isUnclosableSystemDialog() = 0;
    // How far the pointer is below the window's top edge.
    virtual double offsetBelowWindowTop() = 0;
    virtual bool isMissionControlShowing() = 0;
    // Whether the pointer is on one of the window's tabs.
    virtual bool isOnTab() = 0;
    // The window's title-bar height: measured, cached for its application, or the default.
    virtual double titlebarHeight() = 0;

protected:
    OriginQuery() = default;
    OriginQuery(const OriginQuery&) = default;
    OriginQuery& operator=(const OriginQuery&) = default;
};

}  // namespace zoral::engine
