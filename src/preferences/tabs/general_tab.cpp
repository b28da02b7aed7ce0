#include "preferences/tabs/general_tab.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/ax_access.h"
#include "loginitems/login_items.h"
#include "preferences/tabs/tab_layout.h"
#include "settings/defaults.h"
#include "settings/user_defaults_key_observation.h"
#include "ui/widgets/stack_view.h"

namespace zoral::preferences {

namespace {

using layout::caption;
using layout::heading;
using layout::isOn;
using layout::row;
using layout::section;
using layout::stateOf;
using layout::writer;
using settings::MultitouchSensitivity;
using settings::Defaults::Keys;
using settings::Defaults::readValue;
using settings::Defaults::writeValue;
using ui::bindAction;

struct SensitivityRow {
    MultitouchSensitivity sensitivity;
    std::string_view label;
};

// By slider position, which is the stored raw value.
constexpr std::array<SensitivityRow, 4> sensitivities{{
    {MultitouchSensitivity::low, "Not So Snappy"},
    {MultitouchSensitivity::medium, "Kinda Snappy"},
    {MultitouchSensitivity::high, "Very Snappy"},
    {MultitouchSensitivity::monterey, "Ultra Snappy"},
}};

// The status lights are one template image, tinted.
constexpr const char* statusLight = "StatusLight";
constexpr int statusLightSide = 16;

// A slider held to its tick marks, one for each step.
std::shared_ptr<ui::Slider> steppedSlider(double minimum, double maximum, std::int64_t ticks,
                                          ui::Slider::Action action) {
    auto slider = std::make_shared<ui::Slider>(minimum, maximum, minimum);
    slider->setNumberOfTickMarks(ticks);
    slider->setAllowsTickMarkValuesOnly(true);
    slider->setWidth(layout::sliderWidth);
    slider->setAction(std::move(action));
    return slider;
}

std::shared_ptr<ui::ImageView> light() {
    auto image = std::make_shared<ui::ImageView>(statusLightSide, statusLightSide);
    image->setImage(statusLight);
    return image;
}

ui::Color diagnosticsColour(app::Diagnostics::Status status) {
    switch (status) {
        case app::Diagnostics::Status::green:
            return ui::SystemColor::systemGreen;
        case app::Diagnostics::Status::yellow:
            return ui::SystemColor::systemYellow;
        case app::Diagnostics::Status::red:
            return ui::SystemColor::systemRed;
    }
    return ui::SystemColor::systemRed;
}

}  // namespace

MultitouchSensitivity sensitivityForSliderValue(std::int64_t value) {
    if (value < 1 || value > static_cast<std::int64_t>(sensitivities.size()))
        return MultitouchSensitivity::high;
    return sensitivities[static_cast<std::size_t>(value - 1)].sensitivity;
}

std::string_view sensitivityName(MultitouchSensitivity sensitivity) {
    for (const SensitivityRow& row : sensitivities) {
        if (row.sensitivity == sensitivity)
            return row.label;
    }
    return sensitivityName(MultitouchSensitivity::high);
}

std::string timeoutText(std::int64_t milliseconds) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.1f Seconds",
                  static_cast<double>(milliseconds) / 1000.0);
    return text.data();
}

GeneralTabController::GeneralTabController(engine::TooltipController& tooltips,
                                           std::weak_ptr<app::ProgramControls> program)
    : tooltips_(tooltips), program_(std::move(program)) {}

GeneralTabController::~GeneralTabController() {
    if (observer_)
        observer_->invalidate();
    if (popover_) {
        popover_->setDelegate(nullptr);
        popover_->close();
    }
}

void GeneralTabController::loadNib() {
    menubarCheckbox_ = ui::Button::checkbox("Show menu bar icon");
    menubarCheckbox_->setAction(bindAction(*this, &GeneralTabController::menubarCheckboxClick));
    launchAtLoginCheckbox_ = ui::Button::checkbox("Launch at login");
    launchAtLoginCheckbox_->setAction(
        bindAction(*this, &GeneralTabController::launchAtLoginCheckboxClick));
    hapticCheckbox_ = ui::Button::checkbox("Haptic feedback");
    hapticCheckbox_->setAction(writer(Keys::hapticFeedback()));

    accessibilityStatus_ = light();
    accessibilityPrompt_ = ui::Button::pushButton("Grant Access\u2026");
    accessibilityPrompt_->setAction(
        bindAction(*this, &GeneralTabController::accessibilityPromptClick));
    accessibilityLabel_ = ui::TextField::wrappingLabel(
        "Zoral needs the Accessibility permission to move and resize windows. Grant it in "
        "System Settings \u203A Privacy & Security \u203A Accessibility.");
    accessibilityLabel_->setFont(ui::Font::system(11));
    accessibilityLabel_->setTextColor(ui::SystemColor::secondaryLabel);
    accessibilityLabel_->setMaximumWidth(380);
    diagnosticsImage_ = light();
    diagnosticsButton_ = ui::Button::pushButton("Diagnostics\u2026");
    diagnosticsButton_->setAction(bindAction(*this, &GeneralTabController::diagnosticsClick));
    generalView_ = section(
        {
            heading("General"),
            menubarCheckbox_,
            launchAtLoginCheckbox_,
            hapticCheckbox_,
            row({accessibilityStatus_, caption("Accessibility"), accessibilityPrompt_}),
            accessibilityLabel_,
            row({diagnosticsImage_, caption("System settings"), diagnosticsButton_}),
        },
        20);

    sensitivitySlider_ =
        steppedSlider(1, 4, 4, bindAction(*this, &GeneralTabController::sensitivityChanged));
    std::vector<std::string> sensitivityNames;
    for (const SensitivityRow& choice : sensitivities)
        sensitivityNames.emplace_back(choice.label);
    sensitivityLabel_ = layout::valueLabel(sensitivityNames);
    sensitivityLabel_->setStringValue(std::string(sensitivityName(MultitouchSensitivity::high)));
    // Tenths of a second from 0.2 to 2 seconds.
    timeoutSlider_ =
        steppedSlider(200, 2000, 19, bindAction(*this, &GeneralTabController::timeoutChanged));
    std::vector<std::string> timeouts;
    for (std::int64_t milliseconds = 200; milliseconds <= 2000; milliseconds += 100)
        timeouts.push_back(timeoutText(milliseconds));
    timeoutLabel_ = layout::valueLabel(timeouts);
    timeoutLabel_->setStringValue(timeoutText(800));
    tapHoldCheckbox_ = ui::Button::checkbox("Tap and hold to pick an action");
    tapHoldCheckbox_->setAction(writer(Keys::tapAndHold()));
    gestureView_ = section({
        heading("Gestures"),
        row({caption("Sensitivity"), sensitivitySlider_, sensitivityLabel_}),
        row({caption("Cancel after"), timeoutSlider_, timeoutLabel_}),
        tapHoldCheckbox_,
    });

    tooltipEnableCheckbox_ = ui::Button::checkbox("Show tooltips");
    tooltipEnableCheckbox_->setAction(
        bindAction(*this, &GeneralTabController::tooltipEnableChanged));
    tooltipLiveCheckbox_ = ui::Button::checkbox("Live preview of snapping");
    tooltipLiveCheckbox_->setAction(writer(Keys::tooltipLive()));
    hideCursorCheckbox_ = ui::Button::checkbox("Hide the cursor while tooltips show");
    hideCursorCheckbox_->setAction(writer(Keys::tooltipHideCursor()));
    tooltipSizeSlider_ =
        steppedSlider(3, 8, 6, bindAction(*this, &GeneralTabController::tooltipSizeSlide));
    tooltipView_ = section(
        {
            heading("Tooltips"),
            tooltipEnableCheckbox_,
            tooltipLiveCheckbox_,
            hideCursorCheckbox_,
            row({caption("Tooltip size"), tooltipSizeSlider_}),
        },
        0, 20);
}

std::vector<std::shared_ptr<ui::View>> GeneralTabController::sections() const {
    return separated({generalView_, gestureView_, tooltipView_});
}

void GeneralTabController::viewDidLoad() {
    PreferencesTabController::viewDidLoad();
    accessibilitySubscription_ = desktop::AXAccess::shared().onChange().subscribeReplayingLast(
        weak_from_this(), [weak = weak_from_this()](const bool& trusted) {
            if (const auto self = std::static_pointer_cast<GeneralTabController>(weak.lock()))
                self->updateAccessibilityStatus(trusted);
        });

    hapticCheckbox_->setState(stateOf(readValue(Keys::hapticFeedback())));
    const MultitouchSensitivity sensitivity = readValue(Keys::scrollingSensitivity());
    sensitivitySlider_->setIntegerValue(static_cast<std::int64_t>(sensitivity));
    sensitivityLabel_->setStringValue(std::string(sensitivityName(sensitivity)));
    tapHoldCheckbox_->setState(stateOf(readValue(Keys::tapAndHold())));
    const std::int64_t timeout = readValue(Keys::cancelTimeout());
    timeoutSlider_->setIntegerValue(timeout);
    timeoutLabel_->setStringValue(timeoutText(timeout));
    const bool showTooltips = readValue(Keys::tooltipShow());
    tooltipEnableCheckbox_->setState(stateOf(showTooltips));
    tooltipLiveCheckbox_->setState(stateOf(readValue(Keys::tooltipLive())));
    hideCursorCheckbox_->setEnabled(showTooltips);
    hideCursorCheckbox_->setState(stateOf(readValue(Keys::tooltipHideCursor())));
    tooltipSizeSlider_->setIntegerValue(readValue(Keys::tooltipSize()));
}

void GeneralTabController::viewWillAppear() {
    PreferencesTabController::viewWillAppear();
    // Replaces (and so ends) the observation of an earlier appearance.
    observer_ = settings::Defaults::observeKey(
        Keys::showInMenubar(), {settings::Defaults::ObservationOption::initial},
        [weak = weak_from_this()](const settings::Defaults::KeyChange<bool>& change) {
            if (const auto self = std::static_pointer_cast<GeneralTabController>(weak.lock()))
                self->menubarCheckbox_->setState(stateOf(change.newValue));
        });
    launchAtLoginCheckbox_->setState(stateOf(loginitems::LoginItems::launchState() !=
                                             loginitems::LoginItems::LaunchState::none));
    showDiagnosticsStatus();
}

void GeneralTabController::viewDidDisappear() {
    // The spent observation stays until the next appearance replaces it.
    if (observer_)
        observer_->invalidate();
    PreferencesTabController::viewDidDisappear();
}

void GeneralTabController::menubarCheckboxClick(ui::Button& sender) {
    const bool shown = isOn(sender);
    writeValue(Keys::showInMenubar(), shown);
    // Without the program the setting is stored all the same.
    if (const auto program = program_.lock()) {
        if (const auto item = program->statusItem().statusItem())
            item->setVisible(shown);
    }
}

void GeneralTabController::launchAtLoginCheckboxClick(ui::Button& sender) {
    loginitems::LoginItems::setLaunchAtLogin(isOn(sender));
}

void GeneralTabController::sensitivityChanged(ui::Slider& sender) {
    const MultitouchSensitivity sensitivity = sensitivityForSliderValue(sender.integerValue());
    writeValue(Keys::scrollingSensitivity(), sensitivity);
    sensitivityLabel_->setStringValue(std::string(sensitivityName(sensitivity)));
}

void GeneralTabController::timeoutChanged(ui::Slider& sender) {
    const std::int64_t timeout = sender.integerValue();
    writeValue(Keys::cancelTimeout(), timeout);
    timeoutLabel_->setStringValue(timeoutText(timeout));
}

void GeneralTabController::tooltipEnableChanged(ui::Button& sender) {
    const bool on = isOn(sender);
    writeValue(Keys::tooltipShow(), on);
    hideCursorCheckbox_->setEnabled(on);
}

void GeneralTabController::tooltipSizeSlide(ui::Slider& sender) {
    writeValue(Keys::tooltipSize(), sender.integerValue());
    // The tooltip windows take the new size at once.
    tooltips_.rebuildTooltips();
}

void GeneralTabController::accessibilityPromptClick(ui::Button&) {
    // The answer comes as a change of the permission, which the status follows.
    desktop::AXAccess::shared().promptForAccess();
}

void GeneralTabController::updateAccessibilityStatus(bool trusted) {
    accessibilityPrompt_->setHidden(trusted);
    accessibilityLabel_->setHidden(trusted);
    accessibilityStatus_->setTintColor(trusted ? ui::SystemColor::systemGreen
                                               : ui::SystemColor::systemRed);
}

void GeneralTabController::showDiagnosticsStatus() {
    app::Diagnostics::overallStatus();
    diagnosticsImage_->setTintColor(diagnosticsColour(app::Diagnostics::worstStatus()));
}

void GeneralTabController::diagnosticsClick(ui::Button&) {
    showDiagnosticsStatus();
    if (!popover_) {
        diagnosticsPopoverController_ = std::make_shared<app::DiagnosticsPopoverViewController>();
        popover_ = std::make_shared<ui::Popover>();
        popover_->setDelegate(this);
        popover_->setAnimates(true);
        popover_->setBehavior(ui::PopoverBehavior::semitransient);
        popover_->setContentViewController(diagnosticsPopoverController_);
    }
    popover_->show({}, *diagnosticsButton_, ui::RectEdge::maxX);
}

}  // namespace zoral::preferences
