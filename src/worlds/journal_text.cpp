#include "worlds/journal_text.h"

#include <array>
#include <cstdio>
#include <string>
#include <variant>

#include "desktop_calls/events.h"
#include "platform/json.h"

namespace zoral::worlds {

using platform::Json;

namespace {

std::string eventTypeName(desktop_calls::CGEventType type) {
    using desktop_calls::CGEventType;
    switch (type) {
        case CGEventType::null:
            return "null";
        case CGEventType::leftMouseDown:
            return "leftMouseDown";
        case CGEventType::leftMouseUp:
            return "leftMouseUp";
        case CGEventType::rightMouseDown:
            return "rightMouseDown";
        case CGEventType::rightMouseUp:
            return "rightMouseUp";
        case CGEventType::mouseMoved:
            return "mouseMoved";
        case CGEventType::leftMouseDragged:
            return "leftMouseDragged";
        case CGEventType::rightMouseDragged:
            return "rightMouseDragged";
        case CGEventType::keyDown:
            return "keyDown";
        case CGEventType::keyUp:
            return "keyUp";
        case CGEventType::flagsChanged:
            return "flagsChanged";
        case CGEventType::scrollWheel:
            return "scrollWheel";
        case CGEventType::otherMouseDown:
            return "otherMouseDown";
        case CGEventType::otherMouseUp:
            return "otherMouseUp";
        case CGEventType::otherMouseDragged:
            return "otherMouseDragged";
        default:
            return "event " + std::to_string(static_cast<std::uint32_t>(type));
    }
}

std::string pointText(platform::CGPoint point) {
    return Json::array({point.x, point.y}).dump();
}

std::string secondsText(double seconds) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g", seconds);
    return text.data();
}

}  // namespace

std::string hexText(std::uint64_t value) {
    std::array<char, 24> text{};
    std::snprintf(text.data(), text.size(), "0x%llx", static_cast<unsigned long long>(value));
    return text.data();
}

namespace {

// What each kind of entry says.

std::string entryText(const sim::PostedEvent& record) {
    const desktop_calls::CGEvent& event = record.event;
    std::string line = "posted " + eventTypeName(event.type) + " at " + pointText(event.location) +
                       " flags " + hexText(event.flags.rawValue());
    if (event.type == desktop_calls::CGEventType::keyDown ||
        event.type == desktop_calls::CGEventType::keyUp ||
        event.type == desktop_calls::CGEventType::flagsChanged) {
        line += " key " + std::to_string(event.keyCode);
    }
    if (event.targetPid)
        return line + " to process " + std::to_string(*event.targetPid);
    switch (record.tap.value_or(desktop_calls::CGEventTapLocation::hid)) {
        case desktop_calls::CGEventTapLocation::hid:
            return line + " to the HID stream";
        case desktop_calls::CGEventTapLocation::session:
            return line + " to the session";
        case desktop_calls::CGEventTapLocation::annotatedSession:
            return line + " to the annotated session";
    }
    return line;
}

std::string entryText(const sim::PointerWarp& record) {
    return "warped the pointer to " + pointText(record.location);
}

std::string entryText(const sim::WorkspaceRequest& record) {
    constexpr std::array<const char*, 4> kinds{"activate", "hide", "unhide", "terminate"};
    return std::string("asked to ") + kinds[static_cast<std::size_t>(record.kind)] + " process " +
           std::to_string(record.pid) + " with options " +
           std::to_string(record.options.rawValue());
}

std::string entryText(const sim::PermissionPrompt&) {
    return "prompted for the Accessibility permission";
}

std::string entryText(const sim::EnhancedInterfaceWrite& record) {
    return "wrote AXEnhancedUserInterface " + std::string(record.value ? "true" : "false") +
           " to process " + std::to_string(record.pid);
}

std::string entryText(const sim::AlertShown& record) {
    return "showed alert " + std::to_string(record.alert) + " " + Json(record.messageText).dump() +
           " " + Json(record.informativeText).dump() + " with buttons " +
           Json(record.buttons).dump() +
           (record.sheetWindow ? " as a sheet on window " + std::to_string(*record.sheetWindow)
                               : std::string());
}

std::string entryText(const sim::AlertAnswered& record) {
    return "the user answered alert " + std::to_string(record.alert) + " with " +
           std::to_string(record.response);
}

std::string entryText(const sim::Beep&) {
    return "beeped";
}

std::string entryText(const sim::DisplaySleep& record) {
    return record.asleep ? "the displays went to sleep" : "the displays woke";
}

std::string entryText(const sim::ProcessLaunched& record) {
    Json command = Json::array({record.launch.executable});
    for (const auto& argument : record.launch.arguments)
        command.push_back(argument);
    return "started " + command.dump() + " after " + secondsText(record.launch.delay) + " s";
}

}  // namespace

std::string journalLine(const sim::JournalEntry& entry) {
    return std::visit([](const auto& record) { return entryText(record); }, entry);
}

}  // namespace zoral::worlds
