#include "shortcuts/shortcuts_fixture.h"

#include "desktop_calls/events.h"

namespace zoral::shortcuts::testing {

namespace {

desktop_calls::CGEvent keyEvent(const Shortcut& shortcut, bool down) {
    desktop_calls::CGEvent event;
    event.type = down ? desktop_calls::CGEventType::keyDown : desktop_calls::CGEventType::keyUp;
    event.keyCode = static_cast<desktop_calls::CGKeyCode>(shortcut.carbonKeyCode);
    event.flags = desktop_calls::CGEventFlags(shortcut.modifiers().rawValue());
    return event;
}

}  // namespace

void ShortcutsTest::press(const Shortcut& shortcut) {
    hotKeys().offerKeyEvent(keyEvent(shortcut, true));
    scheduler().runUntilIdle();
}

void ShortcutsTest::release(const Shortcut& shortcut) {
    hotKeys().offerKeyEvent(keyEvent(shortcut, false));
    scheduler().runUntilIdle();
}

}  // namespace zoral::shortcuts::testing
