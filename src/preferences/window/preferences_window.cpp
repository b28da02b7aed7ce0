#include "preferences/window/preferences_window.h"

#include "desktop_calls/screens.h"
#include "preferences/window/nib_preferences_controller.h"
#include "preferences/window/swift_preferences_controller.h"

namespace zoral::preferences {

bool usesCodeBuiltPreferencesWindow() {
    return desktop_calls::isOperatingSystemAtLeast({11, 0, 0});
}

std::shared_ptr<PreferencesWindowController> makePreferencesWindow(
    PreferencesEnvironment environment) {
    if (usesCodeBuiltPreferencesWindow())
        return std::make_shared<SwiftPreferencesController>(std::move(environment));
    return std::make_shared<NibPreferencesController>(std::move(environment));
}

}  // namespace zoral::preferences
