#pragma once

// The program's menus: the status menu that the status item opens and the application's main
// menu, with the controllers that are their delegate and the targets of their items.
//
// The status menu brings its items up to date each time it opens (never between openings): the
// count of performed gestures and the permission prompt, one of them shown as the permission
// allows; the display fix with the global shortcut it shares; Stage Manager's switch (only on
// systems that have Stage Manager); and ignoring the frontmost application, whose name the item
// shows in italics. The main menu's items open the preferences on their tab.
//
// `loadMainNib` makes both menus with their items, titles, separators and key equivalents, connects
// the controllers' outlets and actions, and wakes the controllers, as loading the application's
// main interface file does. Main thread only.

#include <memory>

#include "app/program_controls.h"
#include "desktop_calls/menus.h"
#include "settings/preferences_tab.h"

namespace zoral::app {

class StatusMenuController : public desktop_calls::MenuDelegate,
                             public std::enable_shared_from_this<StatusMenuController> {
public:
    // What the items act on; weak, the program owns the menus.
    std::weak_ptr<ProgramControls> program;
    // The outlets, connected before awakeFromNib; held weakly, the menu owns its items.
    std::weak_ptr<desktop_calls::Menu> statusMenu;
    std::weak_ptr<desktop_calls::MenuItem> counterItem;
    std::weak_ptr<desktop_calls::MenuItem> axStatusItem;
    std::weak_ptr<desktop_calls::MenuItem> blacklistItem;
    std::weak_ptr<desktop_calls::MenuItem> fixBugItem;
    std::weak_ptr<desktop_calls::MenuItem> stageManagerItem;
    std::weak_ptr<desktop_calls::MenuItem> quitItem;
    std::weak_ptr<desktop_calls::MenuItem> restartItem;

    // Becomes the status menu's delegate; hides the Stage Manager item on systems without it.
    void awakeFromNib();

    // --- desktop_calls::MenuDelegate
    void menuWillOpen(desktop_calls::Menu& menu) override;

    // Brings every item up to date.
    void refreshMenu();
    // The ignore item's title and state for the frontmost application.
    virtual void updateBlacklistItem();

    // --- The items' actions
    void axStatusItemClicked(desktop_calls::MenuItem& sender);
    void blacklistItemClicked(desktop_calls::MenuItem& sender);
    void fixBugItemClicked(desktop_calls::MenuItem& sender);
    void stageManagerItemClicked(desktop_calls::MenuItem& sender);
    void prefsItemClicked(desktop_calls::MenuItem& sender);
    void quitItemClicked(desktop_calls::MenuItem& sender);
    void restartItemClicked(desktop_calls::MenuItem& sender);

    // Asks the system to show its Accessibility prompt; the icon and the engine follow the next
    // permission report.
    void requestAccessibility();
    // Ignores the frontmost application, or stops ignoring it; nothing without one that has a
    // bundle identifier.
    void toggleBlacklist();
    // Switches Stage Manager in the program's setting and the system's, then rebuilds the screens
    // and re-snaps the windows.
    void toggleStageManager();
};

class MainMenuController {
public:
    // What the items act on; weak, the program owns the menus.
    std::weak_ptr<ProgramControls> program;

    void prefsItemClicked(desktop_calls::MenuItem& sender);
    // Help has no page of its own: it opens the About tab too.
    void aboutItemClicked(desktop_calls::MenuItem& sender);
    void helpItemClicked(desktop_calls::MenuItem& sender);

    // Shows the preferences window on the tab; nothing without the program.
    void showPreferencesTab(settings::PreferencesTab tab);
};

// The interface file's objects. The menus' items keep their controllers weakly: whoever loads the
// file keeps this for the program's life.
struct MainNib {
    std::shared_ptr<desktop_calls::Menu> mainMenu;
    std::shared_ptr<desktop_calls::Menu> statusMenu;
    std::shared_ptr<StatusMenuController> statusMenuController;
    std::shared_ptr<MainMenuController> mainMenuController;

    // Connects both controllers to the program, which is made after its menus.
    void connect(const std::weak_ptr<ProgramControls>& program) const;
};

// Makes the menus and their controllers and sets the main menu as the application's.
MainNib loadMainNib();

// The items' titles where the code does not set them.
inline constexpr const char* axStatusItemTitle = "Grant Accessibility Access…";
inline constexpr const char* fixBugItemTitle = "Fix Pinch and Swipe";
inline constexpr const char* stageManagerItemTitle = "Stage Manager";
inline constexpr const char* prefsItemTitle = "Preferences…";
inline constexpr const char* quitItemTitle = "Quit Zoral";
inline constexpr const char* restartItemTitle = "Restart Zoral";
inline constexpr const char* aboutItemTitle = "About Zoral";
inline constexpr const char* helpItemTitle = "Zoral Help";

}  // namespace zoral::app
