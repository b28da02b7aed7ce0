#include "app/status_menus.h"

#include <string>
#include <utility>

#include "app/app_delegate.h"
#include "desktop/ax_access.h"
#include "desktop/shell_command.h"
#include "desktop_calls/screens.h"
#include "desktop_calls/workspace.h"
#include "engine/windows/screen_rebuild.h"
#include "engine/windows/snap_engine.h"
#include "platform/user_defaults.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "shortcuts/menu_item.h"
#include "ui/widgets/control.h"

namespace zoral::app {

namespace {

using desktop_calls::ControlStateValue;
using desktop_calls::MenuItem;
using settings::Defaults::Keys;
using settings::Defaults::readValue;
using settings::Defaults::writeValue;
using ui::bindAction;

// Stage Manager came with the system 13.
constexpr desktop_calls::OperatingSystemVersion stageManagerSystem{13, 0, 0};
constexpr std::string_view windowManagerDomain = "com.apple.WindowManager";
constexpr std::string_view stageManagerEnabledKey = "GloballyEnabled";

// The system font in italics, for the name of the application in the ignore item.
platform::Font emphasisFont() {
    const platform::Font system = platform::Font::systemFontOfSize(0);
    return system.withSymbolicTraits(platform::FontSymbolicTraits::italic).value_or(system);
}

std::shared_ptr<MenuItem> item(std::string title, MenuItem::Action action,
                               std::string keyEquivalent = "") {
    auto made = MenuItem::make(std::move(title), std::move(keyEquivalent));
    made->action = std::move(action);
    return made;
}

}  // namespace

void StatusMenuController::awakeFromNib() {
    if (const auto menu = statusMenu.lock())
        menu->delegate = weak_from_this();
    if (!desktop_calls::isOperatingSystemAtLeast(stageManagerSystem)) {
        if (const auto item = stageManagerItem.lock())
            item->hidden = true;
    }
}

void StatusMenuController::menuWillOpen(desktop_calls::Menu& /*menu*/) {
    refreshMenu();
}

void StatusMenuController::refreshMenu() {
    const bool trusted = desktop::AXAccess::shared().isTrusted();
    if (const auto counter = counterItem.lock()) {
        // The same word for every count, one included.
        counter->setTitle(std::to_string(readValue(Keys::numberOfZodiriz())) + " Zodiriz");
        counter->hidden = !trusted;
    }
    if (const auto prompt = axStatusItem.lock())
        prompt->hidden = trusted;
    if (const auto fix = fixBugItem.lock())
        shortcuts::GlobalShortcuts::bindKeyboardShortcut(*fix, fixPinchAndSwipe());
    if (const auto stage = stageManagerItem.lock()) {
        stage->state =
            readValue(Keys::stageManagerMode()) ? ControlStateValue::on : ControlStateValue::off;
    }
    updateBlacklistItem();
}

void StatusMenuController::updateBlacklistItem() {
    const auto item = blacklistItem.lock();
    if (!item)
        return;
    const auto frontmost = desktop_calls::frontmostApplication();
    const std::string name =
        frontmost && frontmost->localizedName ? *frontmost->localizedName : std::string("?");
    const bool ignored = frontmost && frontmost->bundleIdentifier &&
                         readValue(Keys::blacklist()).contains(*frontmost->bundleIdentifier);
    platform::AttributedString title;
    if (ignored) {
        item->state = ControlStateValue::on;
        title.append("Ignoring ");
        title.append(name, emphasisFont());
    } else {
        item->state = ControlStateValue::off;
        title.append("Ignore ");
        title.append(name + " ...", emphasisFont());
    }
    item->setAttributedTitle(std::move(title));
}

void StatusMenuController::axStatusItemClicked(MenuItem& /*sender*/) {
    requestAccessibility();
}

void StatusMenuController::blacklistItemClicked(MenuItem& /*sender*/) {
    toggleBlacklist();
}

void StatusMenuController::fixBugItemClicked(MenuItem& /*sender*/) {
    (void)desktop::runShellCommand(displaySleepCommand);
}

void StatusMenuController::stageManagerItemClicked(MenuItem& /*sender*/) {
    toggleStageManager();
}

void StatusMenuController::prefsItemClicked(MenuItem& /*sender*/) {
    if (const auto running = program.lock())
        running->preferencesController().show();
}

void StatusMenuController::quitItemClicked(MenuItem& /*sender*/) {
    if (const auto running = program.lock())
        running->terminate();
}

void StatusMenuController::restartItemClicked(MenuItem& /*sender*/) {
    if (const auto running = program.lock())
        running->relaunch(0.5);
}

void StatusMenuController::requestAccessibility() {
    desktop::AXAccess::shared().promptForAccess();
}

void StatusMenuController::toggleBlacklist() {
    const auto frontmost = desktop_calls::frontmostApplication();
    if (!frontmost || !frontmost->bundleIdentifier)
        return;
    auto ignored = readValue(Keys::blacklist());
    if (!ignored.erase(*frontmost->bundleIdentifier))
        ignored.insert(*frontmost->bundleIdentifier);
    writeValue(Keys::blacklist(), ignored);
}

void StatusMenuController::toggleStageManager() {
    const bool enabled = !readValue(Keys::stageManagerMode());
    writeValue(Keys::stageManagerMode(), enabled);
    if (const auto windowManager = platform::UserDefaults::suite(windowManagerDomain))
        windowManager->setBool(enabled, stageManagerEnabledKey);
    engine::reinitializeScreens();
    engine::resnapAllWindows();
}

void MainMenuController::prefsItemClicked(MenuItem& /*sender*/) {
    showPreferencesTab(settings::PreferencesTab::general);
}

void MainMenuController::aboutItemClicked(MenuItem& /*sender*/) {
    showPreferencesTab(settings::PreferencesTab::about);
}

void MainMenuController::helpItemClicked(MenuItem& /*sender*/) {
    showPreferencesTab(settings::PreferencesTab::about);
}

void MainMenuController::showPreferencesTab(settings::PreferencesTab tab) {
    const auto running = program.lock();
    if (!running)
        return;
    running->preferencesController().show();
    running->preferencesController().showTab(tab);
}

void MainNib::connect(const std::weak_ptr<ProgramControls>& program) const {
    statusMenuController->program = program;
    mainMenuController->program = program;
}

MainNib loadMainNib() {
    MainNib nib;
    nib.statusMenuController = std::make_shared<StatusMenuController>();
    nib.mainMenuController = std::make_shared<MainMenuController>();
    const auto& status = nib.statusMenuController;
    // The items reach their controllers while these live.
    const std::weak_ptr<StatusMenuController> statusTarget = status;
    const std::weak_ptr<MainMenuController> mainTarget = nib.mainMenuController;

    // The counter only tells: without an action it shows dimmed, as the system shows such items.
    const auto counter = MenuItem::make("0 Zodiriz");
    counter->enabled = false;
    const auto prompt = item(axStatusItemTitle,
                             bindAction(statusTarget, &StatusMenuController::axStatusItemClicked));
    const auto ignore =
        item("", bindAction(statusTarget, &StatusMenuController::blacklistItemClicked));
    const auto fix =
        item(fixBugItemTitle, bindAction(statusTarget, &StatusMenuController::fixBugItemClicked));
    const auto stage =
        item(stageManagerItemTitle,
             bindAction(statusTarget, &StatusMenuController::stageManagerItemClicked));
    const auto prefs = item(prefsItemTitle,
                            bindAction(statusTarget, &StatusMenuController::prefsItemClicked), ",");
    const auto quit =
        item(quitItemTitle, bindAction(statusTarget, &StatusMenuController::quitItemClicked), "q");
    const auto restart =
        item(restartItemTitle, bindAction(statusTarget, &StatusMenuController::restartItemClicked));
    nib.statusMenu = std::make_shared<desktop_calls::Menu>(
        "Zoral",
        std::vector{counter, prompt, MenuItem::separatorItem(), ignore, fix, stage,
                    MenuItem::separatorItem(), prefs, MenuItem::separatorItem(), quit, restart});
    status->statusMenu = nib.statusMenu;
    status->counterItem = counter;
    status->axStatusItem = prompt;
    status->blacklistItem = ignore;
    status->fixBugItem = fix;
    status->stageManagerItem = stage;
    status->quitItem = quit;
    status->restartItem = restart;

    const auto applicationItem = MenuItem::make("Zoral");
    applicationItem->submenu = std::make_shared<desktop_calls::Menu>(
        "Zoral",
        std::vector{
            item(aboutItemTitle, bindAction(mainTarget, &MainMenuController::aboutItemClicked)),
            MenuItem::separatorItem(),
            item(prefsItemTitle, bindAction(mainTarget, &MainMenuController::prefsItemClicked),
                 ",")});
    const auto helpMenuItem = MenuItem::make("Help");
    helpMenuItem->submenu = std::make_shared<desktop_calls::Menu>(
        "Help",
        std::vector{item(helpItemTitle,
                         bindAction(mainTarget, &MainMenuController::helpItemClicked), "?")});
    nib.mainMenu = std::make_shared<desktop_calls::Menu>(
        "Main Menu", std::vector{applicationItem, helpMenuItem});

    status->awakeFromNib();
    desktop_calls::setMainMenu(nib.mainMenu);
    return nib;
}

}  // namespace zoral::app
