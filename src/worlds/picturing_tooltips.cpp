#include "worlds/picturing_tooltips.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "desktop_calls/ax_names.h"
#include "platform/dispatch.h"
#include "platform/output.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "sim/displays.h"
#include "sim/window_server.h"
#include "sim/world.h"
#include "worlds/desktop_painter.h"

namespace zoral::worlds {

namespace ax = desktop_calls::ax;

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// An element's kind in words, from its subrole or else its role: "AXCloseButton" is "close button".
std::string elementKind(const sim::Node& element) {
    std::string name = stringAttribute(element, ax::attribute::subrole);
    if (name.empty())
        name = element.role();
    if (name.starts_with("AX"))
        name.erase(0, 2);
    std::string words;
    for (const char letter : name) {
        const bool capital = letter >= 'A' && letter <= 'Z';
        if (capital && !words.empty())
            words += ' ';
        words += capital ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    const std::string title = stringAttribute(element, ax::attribute::title);
    return title.empty() ? words : words + " \u201C" + title + "\u201D";
}

// Where a gesture began, as the desktop shows it at the point (bottom-left coordinates): the
// window, the part of it, or what else lies there.
std::string describeOrigin(sim::World& world, platform::CGPoint location) {
    const platform::CGPoint point = sim::Displays::of(world).flipped(location);
    const std::string at = " at (" + number(point.x) + ", " + number(point.y) + ")";
    sim::WindowServer& server = sim::WindowServer::of(world);
    const auto element = server.hitTest(point);
    if (!element)
        return "the desktop" + at;
    const sim::Process* process = world.process(element->pid());
    const std::string owner = process != nullptr ? " (" + process->name + ")" : std::string();
    const auto window = server.windowHolding(*element);
    const auto described = window ? server.window(*window) : std::nullopt;
    if (!described)
        return "the menu bar" + owner + at;
    const std::string title = "\u201C" + stringAttribute(*window, ax::attribute::title) + "\u201D";
    switch (described->options.level) {
        case sim::windowLevel::dock:
            return "the Dock's tile \u201C" + stringAttribute(*element, ax::attribute::title) +
                   "\u201D" + at;
        case sim::windowLevel::mainMenu:
            return "the menu bar" + owner + at;
        case sim::windowLevel::status:
            return "a status item" + owner + at;
        default:
            break;
    }
    if (element != window)
        return "the " + elementKind(*element) + " of " + title + owner + at;
    const auto frame = window->frame();
    if (frame && point.y < frame->minY() + sim::WindowServer::titleBarHeight)
        return "the title bar of " + title + owner + at;
    return "the window " + title + owner + at;
}

}  // namespace

struct PicturingTooltips::Pending {
    std::function<void()> take;
    bool taken = false;

    void takeOnce() {
        if (taken)
            return;
        taken = true;
        take();
    }
};

PicturingTooltips::PicturingTooltips(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string PicturingTooltips::summary() const {
    return "pictures: " + std::to_string(*written_) + " written into " + folder_.string();
}

std::function<void()> PicturingTooltips::picture(const std::string& phase,
                                                 const std::string& what) {
    char number[32];
    std::snprintf(number, sizeof number, "%03lld", static_cast<long long>(gesture_));
    // The first gesture of a number has no letter, the second "b", the 27th "ba".
    std::string letters;
    for (int rest = sameNumber_ - 1; rest > 0; rest /= 26)
        letters.insert(letters.begin(), static_cast<char>('a' + rest % 26));
    const std::string prefix = "gesture-" + std::string(number) + letters + "-";
    // A name is never given twice, even to a gesture that the tooltips did not see end.
    std::string name = prefix + phase;
    for (int again = 2; names_.contains(name); ++again)
        name = prefix + phase + "-" + std::to_string(again);
    names_.insert(name);
    const std::string caption = "Gesture " + std::to_string(gesture_) + letters +
                                "  \u00B7  origin: " + origin_ + "  \u00B7  " + what;
    return [file = folder_ / (name + ".png"), caption, written = written_, failed = failed_] {
        if (const auto error = writeDesktopPicture(sim::World::current(), file, caption)) {
            // One line for a folder that cannot take pictures, not one per gesture.
            if (!*failed)
                platform::output::printLine("pictures: " + *error);
            *failed = true;
            return;
        }
        ++*written;
    };
}

void PicturingTooltips::takePending() {
    if (pending_)
        std::exchange(pending_, nullptr)->takeOnce();
}

void PicturingTooltips::update(const engine::Action& action, engine::TooltipDrawing drawing,
                               platform::CGPoint point) {
    const bool proposes =
        drawing.show && !drawing.clear && !(lastProposed_ && *lastProposed_ == action);
    // The screen as it was while the last proposal stood, before this call changes it.
    if (proposes)
        takePending();
    if (!active_) {
        origin_ = describeOrigin(sim::World::current(), point);
        // The gesture's header said the same: it is counted only once it has been let go.
        const std::int64_t number =
            settings::Defaults::readValue(settings::Defaults::Keys::numberOfZodiriz()) + 1;
        sameNumber_ = number == gesture_ ? sameNumber_ + 1 : 1;
        gesture_ = number;
    }
    active_ = true;
    tooltips_->update(action, drawing, point);
    if (!proposes)
        return;
    lastProposed_ = action;
    ++proposals_;
    pending_ = std::make_shared<Pending>(Pending{
        .take = picture(proposals_ == 1 ? "proposed" : "proposed-" + std::to_string(proposals_),
                        "proposed: " + action.description())});
    // The live preview that follows this call glides to the proposal's frame over the animation
    // time; the picture waits for it, and one frame more.
    const double glide =
        settings::Defaults::readValue(settings::Defaults::Keys::tooltipAnimationTime());
    platform::DispatchQueue::main().asyncAfter(
        platform::DispatchTime::now() + (std::max(0.0, glide) + 1.0 / 60),
        [pending = std::weak_ptr(pending_)] {
            if (const auto waiting = pending.lock())
                waiting->takeOnce();
        });
}

void PicturingTooltips::hide() {
    tooltips_->hide();
}

void PicturingTooltips::fadeTooltips(double duration) {
    takePending();
    tooltips_->fadeTooltips(duration);
    if (!active_)
        return;
    // The end as the user sees it once the fade is over: the action done, the tooltips gone.
    platform::DispatchQueue::main().asyncAfter(
        platform::DispatchTime::now() + (duration + 0.05),
        picture("ended", lastProposed_ ? "ended after: " + lastProposed_->description()
                                       : std::string("ended")));
    active_ = false;
    origin_.clear();
    proposals_ = 0;
    lastProposed_.reset();
}

void PicturingTooltips::livePreview(const engine::Action& action,
                                    const std::shared_ptr<desktop::Window>& window,
                                    const desktop::Screen& screen) {
    tooltips_->livePreview(action, window, screen);
}

}  // namespace zoral::worlds
