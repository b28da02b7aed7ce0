#include "preferences/onboarding/accessibility_window_controller.h"

#include "desktop/ax_access.h"
#include "preferences/onboarding/step_views.h"

namespace zoral::preferences {

AccessibilityWindowController::AccessibilityWindowController(desktop::AXAccess& access,
                                                             std::function<void()> showPreferences)
    : access_(access), showPreferences_(std::move(showPreferences)) {}

void AccessibilityWindowController::loadWindow() {
    close_ = actionButton(closeTitle, [this] { clickClose(); });
    request_ = actionButton(requestTitle, [this] { clickRequest(); });
    // What the sheet is for: Return asks.
    request_->setKeyEquivalent(std::string(ui::Button::returnKey));
    // Wide and close-set, so that the sheet stays short: below it the General tab's own
    // Accessibility row stays in sight, where the person sees the permission come.
    auto content = stepView(title, explanation, {close_, request_}, 520);
    content->setSpacing(8);
    content->setEdgeInsets({12, 16, 12, 16});
    auto window = std::make_shared<ui::TitledWindow>(content->fittingSize());
    window->setContentView(content);
    window->setTitle("Accessibility");
    setWindow(window);
}

void AccessibilityWindowController::windowDidLoad() {
    // Only later reports count: the state at the time of loading is what brought the sheet up.
    access_.onChange().subscribe(weak_from_this(), [weak = weak_from_this()](const bool& trusted) {
        if (!trusted)
            return;
        const auto self = weak.lock();
        if (!self)
            return;
        self->clickClose();
        if (self->showPreferences_)
            self->showPreferences_();
    });
}

void AccessibilityWindowController::clickRequest() {
    access_.promptForAccess();
}

void AccessibilityWindowController::clickClose() {
    const auto sheet = window();
    if (!sheet)
        return;
    if (const auto parent = sheet->sheetParent())
        parent->endSheet(*sheet, 0);
}

}  // namespace zoral::preferences
