#include "preferences/widgets/gesture_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "desktop_calls/system_colors.h"
#include "platform/enum_table.h"
#include "platform/scheduler.h"
#include "preferences/widgets/mod_key_control.h"
#include "preferences/widgets/small_widgets.h"
#include "settings/defaults.h"
#include "settings/snapping_center_action.h"
#include "settings/user_defaults_key_observation.h"
#include "ui/toolkit/animator.h"

namespace zoral::preferences {

namespace {

using settings::Defaults::Keys;

struct GestureImageRecord {
    GestureImage image;
    std::string_view rawValue;
    std::string_view tooltip;
};

constexpr std::array<GestureImageRecord, 12> gestureImages{{
    {GestureImage::left, "GestureLeft", "Swipe left"},
    {GestureImage::right, "GestureRight", "Swipe right"},
    {GestureImage::up, "GestureUp", "Swipe up"},
    {GestureImage::down, "GestureDown", "Swipe down"},
    {GestureImage::inwards, "GestureInwards", "Pinch inwards"},
    {GestureImage::outwards, "GestureOutwards", "Pinch outwards"},
    {GestureImage::hold, "GestureHold", "Tap and hold with two fingers"},
    {GestureImage::tap, "GestureTap", "Double tap with two fingers"},
    {GestureImage::modG, "GestureModG", "General Modifier"},
    {GestureImage::mod2, "GestureMod2", "Secondary Modifier"},
    {GestureImage::mod3, "GestureMod3", "Tertiary Modifier"},
    {GestureImage::modS, "GestureModS", "Screen Modifier"},
}};

constexpr std::array<std::string_view, 23> iconNames{
    "ActionPoint",
    "ActionCircle",
    "ActionMinus",
    "ActionMinusInv",
    "ActionPlus",
    "ActionPlusInv",
    "ActionX",
    "ActionXInv",
    "ActionZoom",
    "ActionZoomInv",
    "ActionCycle",
    "ActionApp",
    "ActionScreens",
    "ActionScreensInv",
    "ActionSnapMax",
    "ActionSnapAlmost",
    "ActionSnapHalves",
    "ActionSnapVertical",
    "ActionSnapQuarters",
    "ActionSnapThirds",
    "ActionSnapSixths",
    "ActionSnapNinths",
    "ActionSnapUnsnap",
};

const GestureImageRecord& recordOf(GestureImage image) {
    return gestureImages[static_cast<std::size_t>(image)];
}

ui::Color namedOr(std::string_view name, ui::SystemColor fallback) {
    return ui::Color::named(name).value_or(ui::Color(fallback));
}

}  // namespace

std::string_view rawValue(GestureImage image) {
    return recordOf(image).rawValue;
}

std::optional<GestureImage> gestureImageFromRawValue(std::string_view rawValue) {
    for (const auto& record : gestureImages) {
        if (record.rawValue == rawValue)
            return record.image;
    }
    return std::nullopt;
}

std::string_view tooltip(GestureImage image) {
    return recordOf(image).tooltip;
}

bool isModifierImage(GestureImage image) {
    return image == GestureImage::modG || image == GestureImage::mod2 ||
           image == GestureImage::mod3 || image == GestureImage::modS;
}

std::shared_ptr<ui::ImageView> makeView(GestureImage image, const ui::Color& tint) {
    std::shared_ptr<ui::ImageView> view;
    if (isModifierImage(image))
        view = std::make_shared<ModKeyImageView>();
    else
        view = std::make_shared<ui::ImageView>();
    view->setImage(std::string(rawValue(image)));
    view->setTintColor(tint);
    view->setToolTip(std::string(tooltip(image)));
    return view;
}

std::string_view imageName(GestureIcon icon) {
    const auto index = static_cast<std::size_t>(icon);
    return index < iconNames.size() ? iconNames[index] : std::string_view();
}

const ui::Color& GestureTint::zoral() {
    // Made once; the assets are compiled in, so it never changes.
    static const ui::Color colour = namedOr("Zoral", ui::SystemColor::systemBlue);
    return colour;
}

const ui::Color& GestureTint::close() {
    // Made once; the assets are compiled in, so it never changes.
    static const ui::Color colour = namedOr("Close", ui::SystemColor::systemRed);
    return colour;
}

const ui::Color& GestureTint::minimize() {
    // Made once; the assets are compiled in, so it never changes.
    static const ui::Color colour = namedOr("Minimize", ui::SystemColor::systemYellow);
    return colour;
}

const ui::Color& GestureTint::fullscreen() {
    // Made once; the assets are compiled in, so it never changes.
    static const ui::Color colour = namedOr("Fullscreen", ui::SystemColor::systemGreen);
    return colour;
}

// --- The rows

namespace {

constexpr double iconSide = 24;
constexpr double titleWidth = 90;
constexpr double centerTitleWidth = 134;
constexpr double fullWidth = 86;
constexpr double centerFullWidth = 42;
constexpr double primaryWidth = 36;
constexpr double secondaryWidth = 42;
constexpr double disabledAlpha = 0.4;

std::shared_ptr<ui::ImageView> makeIcon(GestureIcon icon) {
    auto view =
        std::make_shared<ui::ImageView>(static_cast<int>(iconSide), static_cast<int>(iconSide));
    // A name without an asset leaves the view empty.
    view->setImage(std::string(imageName(icon)));
    view->setWidth(iconSide);
    view->setHeight(iconSide);
    return view;
}

std::shared_ptr<ui::TextField> makeDescription(std::string description,
                                               const std::optional<std::string>& info) {
    auto label = ui::TextField::wrappingLabel(std::move(description));
    label->setSelectable(false);
    label->setFont(ui::Font::system(12, ui::FontWeight::regular));
    label->setTextColor(ui::SystemColor::secondaryLabel);
    label->setToolTip(info ? *info : std::string("No additional info available."));
    return label;
}

std::shared_ptr<ui::StackView> emptyStrip() {
    auto strip = std::make_shared<ui::StackView>();
    strip->setSpacing(0);
    return strip;
}

void fill(ui::StackView& strip, const std::vector<GestureImage>& images, const ui::Color& tint) {
    for (const GestureImage image : images)
        strip.addArrangedSubview(makeView(image, tint));
}

// Runs the update now and on every change of "actions", for as long as the owner lives.
void observeActions(settings::LifetimeOwner& owner, std::function<void()> update) {
    settings::Defaults::observeKey(
        Keys::actions(), {settings::Defaults::ObservationOption::initial},
        [update = std::move(update)](
            const settings::Defaults::KeyChange<settings::ActionUserTypeSet>&) { update(); })
        ->bindLifetime(owner);
}

}  // namespace

CenterActionPopUp::CenterActionPopUp() : popUpButton_(std::make_shared<ui::PopUpButton>()) {
    popUpButton_->setFont(ui::Font::boldSystem(13));
    popUpButton_->setControlSize(ui::ControlSize::regular);
    popUpButton_->setBordered(false);
    for (const auto& [value, title] :
         {std::pair{settings::SnappingCenterAction::centerUnsnap, "Center & Unsnap"},
          std::pair{settings::SnappingCenterAction::center, "Center"},
          std::pair{settings::SnappingCenterAction::unsnap, "Unsnap"}}) {
        popUpButton_->addItem({title, std::string(platform::caseName(value)), ""});
    }
    const auto current = settings::Defaults::readValue(Keys::snappingCenterAction());
    popUpButton_->selectItem(static_cast<int>(current));
    // The pop-up lives and dies with this view.
    popUpButton_->setAction([this](ui::PopUpButton& sender) { selectWithSender(sender); });

    // The pop-up fills its container's height, from its leading edge: the container would cut
    // off a pop-up that stood out of it, its edge and its focus ring with it.
    addSubview(popUpButton_);
    // The container is as wide as the longest choice needs, so that no choice is cut off.
    const platform::CGSize popUpSize = popUpButton_->fittingSize();
    setWidth(std::max(centerTitleWidth, popUpSize.width));
    setHeight(popUpSize.height);
    popUpButton_->setFrame({0, 0, popUpSize.width, popUpSize.height});
}

CenterActionPopUp::~CenterActionPopUp() = default;

void CenterActionPopUp::selectWithSender(ui::PopUpButton& sender) {
    const auto item = sender.selectedItem();
    if (!item)
        return;
    if (const auto value = platform::fromRawValue<settings::SnappingCenterAction>(item->identifier))
        settings::Defaults::writeValue(Keys::snappingCenterAction(), *value);
}

GestureView::GestureView(GestureRow row) : action_(row.action), tint_(row.tint) {
    titleView_ = ui::TextField::wrappingLabel(std::move(row.title));
    titleView_->setSelectable(false);
    titleView_->setFont(ui::Font::system(13, ui::FontWeight::bold));
    titleView_->setTextColor(ui::SystemColor::label);
    titleView_->setWidth(titleWidth);
    build(std::move(row), titleView_, ui::SystemColor::label, fullWidth);
}

GestureView::GestureView(GestureRow row, std::shared_ptr<CenterActionPopUp> popUp)
    : action_(row.action), tint_(row.tint), centerActionPopUp_(std::move(popUp)) {
    build(std::move(row), centerActionPopUp_, ui::SystemColor::secondaryLabel, centerFullWidth);
}

GestureView::~GestureView() = default;

void GestureView::build(GestureRow row, std::shared_ptr<ui::View> title, const ui::Color& fullTint,
                        double fullStripWidth) {
    setOrientation(ui::LayoutOrientation::horizontal);
    setAlignment(ui::StackAlignment::firstBaseline);
    setDistribution(ui::StackDistribution::equalSpacing);

    imageView_ = makeIcon(row.icon);
    headerView_ = std::make_shared<CursorStackView>(
        std::vector<std::shared_ptr<ui::View>>{imageView_, std::move(title)});
    headerView_->setAlignment(ui::StackAlignment::centerY);
    infoView_ = makeDescription(std::move(row.description), row.info);

    gestureFullView_ = emptyStrip();
    gesturePrimaryView_ = emptyStrip();
    gestureSecondaryView_ = emptyStrip();
    const GestureSequences& sequences = row.sequences;
    if (sequences.size() == 1) {
        gesturePrimaryView_->setHidden(true);
        gestureSecondaryView_->setHidden(true);
        fill(*gestureFullView_, sequences[0], fullTint);
    } else if (sequences.size() == 2) {
        gestureFullView_->setHidden(true);
        fill(*gesturePrimaryView_, sequences[0], ui::SystemColor::label);
        fill(*gestureSecondaryView_, sequences[1], ui::SystemColor::secondaryLabel);
    }
    gesturesView_ = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
        gestureFullView_, gesturePrimaryView_, gestureSecondaryView_});
    gesturesView_->setAlignment(ui::StackAlignment::centerY);

    addArrangedSubview(headerView_);
    addArrangedSubview(gesturesView_);
    addArrangedSubview(infoView_);

    gestureFullView_->setWidth(fullStripWidth);
    gesturePrimaryView_->setWidth(primaryWidth);
    gestureSecondaryView_->setWidth(secondaryWidth);

    setContentHuggingPriority(500, ui::LayoutOrientation::horizontal);
    setContentHuggingPriority(500, ui::LayoutOrientation::vertical);
    for (ui::View* view :
         {static_cast<ui::View*>(headerView_.get()), static_cast<ui::View*>(gesturesView_.get())}) {
        view->setContentHuggingPriority(501, ui::LayoutOrientation::horizontal);
        view->setContentHuggingPriority(501, ui::LayoutOrientation::vertical);
    }

    // The row owns the observation (through lifetime_), so the handler may use it.
    headerView_->addClickHandler([this] { toggle(); });
    observeActions(lifetime_, [this] { updateAppearance(); });
}

std::shared_ptr<ui::PopUpButton> GestureView::popUpButton() const {
    return centerActionPopUp_ ? centerActionPopUp_->popUpButton() : nullptr;
}

void GestureView::updateAppearance() {
    const bool enabled = settings::Defaults::readValue(Keys::actions()).contains(action_);
    imageView_->setTintColor(enabled ? tint_ : ui::Color(ui::SystemColor::label));
    setAlphaValue(enabled ? 1.0 : disabledAlpha);
    headerView_->setToolTip(enabled ? "Enabled" : "Disabled");
}

void GestureView::toggleAction() {
    settings::Defaults::updateValue(Keys::actions(), [this](settings::ActionUserTypeSet& kinds) {
        if (!kinds.erase(action_))
            kinds.insert(action_);
    });
}

// --- MultiMotionView

namespace {

constexpr double dotSide = 36;
constexpr double dotBorder = 4;
constexpr platform::CGSize containerSize{76, 40};

// Progress of a step that starts at begin and lasts duration, eased; held at its ends.
double stepProgress(double phase, double begin, double duration, const ui::TimingFunction& timing) {
    return timing(std::clamp((phase - begin) / duration, 0.0, 1.0));
}

constexpr ui::TimingFunction easeIn{0.42, 0.0, 1.0, 1.0};

desktop_calls::RGBColor accentColour() {
    return desktop_calls::controlAccentColor().value_or(desktop_calls::systemBlueColor());
}

desktop_calls::RGBColor withAlpha(desktop_calls::RGBColor colour, double alpha) {
    colour.alpha = alpha;
    return colour;
}

}  // namespace

// The animation's clock: its start, and the frames that redraw the view while it runs.
struct MultiMotionView::Animation {
    double start = 0;
    ui::Animator frames;
};

MultiMotionView::MultiMotionView() : animation_(std::make_shared<Animation>()) {
    setWidth(76);
    setHeight(120);
    animation_->start = platform::uptimeSeconds();
    refresh();
    startCycle();
}

// One frame animation per cycle, each started by the end of the one before; the frames only
// redraw, the picture follows the clock. The view owns the animator, and the animator's frames
// stop with it.
void MultiMotionView::startCycle() {
    const double elapsed = std::max(0.0, platform::uptimeSeconds() - animation_->start);
    if (elapsed >= cycleDuration * repeatCount)
        return;
    const double remaining = cycleDuration - std::fmod(elapsed, cycleDuration);
    animation_->frames.animate(
        remaining, ui::TimingFunction::linear(), [this](double) { refresh(); },
        [this] { startCycle(); });
}

MultiMotionView::~MultiMotionView() {
    animation_->frames.cancel();
}

double MultiMotionView::phase() const {
    const double elapsed = std::max(0.0, platform::uptimeSeconds() - animation_->start);
    if (elapsed >= cycleDuration * repeatCount)
        return cycleDuration;
    return std::fmod(elapsed, cycleDuration);
}

platform::CGPoint MultiMotionView::containerPosition(double phase) {
    const ui::TimingFunction ease = ui::TimingFunction::easeInEaseOut();
    const double first = stepProgress(phase, 0.0, 0.5, ease);
    const double second = stepProgress(phase, 0.6, 0.5, ease);
    const double y = phase < 0.6 ? 80 - 40 * first : 40 - 40 * second;
    return {0, y};
}

double MultiMotionView::containerOpacity(double phase) {
    return 1 - stepProgress(phase, 1.1, 0.3, easeIn);
}

void MultiMotionView::refresh() {
    const desktop_calls::RGBColor accent = accentColour();
    const auto dot = [&](platform::CGPoint origin) {
        ui::ShapeLayer layer;
        layer.name = "Layer";
        layer.frame = {origin.x, origin.y, dotSide, dotSide};
        layer.backgroundColor = withAlpha(accent, 0.5);
        layer.cornerRadius = dotSide / 2;
        layer.borderWidth = dotBorder;
        layer.borderColor = withAlpha(accent, 1.0);
        return layer;
    };
    const double now = phase();
    const platform::CGPoint position = containerPosition(now);
    ui::ShapeLayer container;
    container.name = "Layer";
    container.frame = {position.x, position.y, containerSize.width, containerSize.height};
    container.opacity = containerOpacity(now);
    container.sublayers = {dot({40, 0}), dot({0, 4})};
    setLayers({std::move(container)});
}

}  // namespace zoral::preferences
