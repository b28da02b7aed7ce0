#pragma once

// A status item shown in the desktop session's system tray, where a graphical session offers one
// (never offscreen): the button's image, drawn as the menu bar draws it for the system's
// appearance, while the item is visible. A click goes the way a press on the status item goes: a
// right click as a right press, a left click as a left press and release, each an event of the
// button's window through the program's local monitors (desktop_calls/local_events.h); a press that
// passes them opens the item's menu, made afresh from the menu after its delegate was told, as the
// status bar opens it. Choosing an entry runs the item's action; closing tells the delegate.
//
// Main thread only; the tray follows the item each time the toolkit's event loop is about to wait
// (ui/widgets/event_pump.h).

#include <chrono>
#include <memory>

#include "desktop_calls/events.h"
#include "desktop_calls/status_bar.h"

namespace zoral::ui {

class SystemTray {
public:
    // Whether the session has a tray to show items in.
    static bool isAvailable();

    explicit SystemTray(std::shared_ptr<desktop_calls::StatusItem> item);
    ~SystemTray();
    SystemTray(const SystemTray&) = delete;
    SystemTray& operator=(const SystemTray&) = delete;

    // Brings the tray's icon up to date with the item (its image, its visibility).
    void refresh();
    // A click on the tray's icon; true when the item's menu opened.
    bool click(desktop_calls::CGMouseButton button);
    // Whether the item's menu is open.
    bool isMenuOpen() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether the tray asks the window server of itself now: whether the session has a tray, where it
// placed the icon, and the panel's colour there. Each question waits for the server's answer,
// which a busy server gives late, so the tray asks every few seconds when the program wakes from a
// rest, and in the middle of its work (a gesture wakes it at every frame) only while the shown
// icon is not placed yet, or once it has not asked for a long while. `sinceLastRest` is how long
// ago the program last went to wait: half a second or more, and it wakes from a rest.
bool traysTurnToAsk(bool iconUnplaced, std::chrono::duration<double> sinceAsked,
                    std::chrono::duration<double> sinceLastRest);

}  // namespace zoral::ui
