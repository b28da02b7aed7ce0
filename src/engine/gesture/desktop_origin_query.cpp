#include "engine/gesture/desktop_origin_query.h"

#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "desktop/application.h"
#include "desktop/conversation.h"
#include "desktop/dock_item.h"
#include "desktop/mission_control_space.h"
#include "desktop/screen.h"
#include "desktop/system_wide.h"
#include "desktop/tab.h"
#include "desktop/window.h"
#include "engine/gesture/origin_classification.h"
#include "platform/output.h"
#include "platform/process_state.h"

namespace zoral::engine {

namespace {

using desktop::Application;
using desktop::Attribute;
using desktop::Role;
using desktop::Subrole;
using desktop::UIElementRef;
using desktop::Window;
using platform::CGPoint;
using platform::CGRect;

std::string heightText(double height) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", height);
    return text;
}

std::string bundleIdentifierOf(const std::shared_ptr<Application>& application) {
    return application ? application->bundleIdentifier().value_or("") : "";
}

// The element an attribute names; none on any error, which the classification absorbs.
UIElementRef readElement(const desktop::UIElement& element, Attribute attribute) {
    return element.attribute<UIElementRef>(attribute).value_or(nullptr);
}

bool hasRole(const desktop::UIElement& element, Role role) {
    return element.role() == role;
}

std::shared_ptr<Window> firstUnminimizedWindow(const Application& application) {
    for (const auto& window : application.windows()) {
        if (!window->isMinimized().value_or(false))
            return window;
    }
    return nullptr;
}

// An element whose frame does not hold the location stands for the nearest ancestor that does and
// has a known role, when there is one.
UIElementRef elementHoldingLocation(UIElementRef element, CGPoint location) {
    if (element->frame().containsPoint(location))
        return element;
    platform::output::printLine("Origin: Cursor not in frame of element " + element->description());
    for (const UIElementRef& ancestor : element->ancestors()) {
        if (!ancestor || !ancestor->frame().containsPoint(location))
            continue;
        const auto role = ancestor->role();
        if (!role || *role == Role::unknown)
            continue;
        platform::output::printLine("Origin: Changed element to " + ancestor->description());
        return ancestor;
    }
    return element;
}

// The title-bar height of the window, measured from its toolbar or its close button; none when
// neither measures it.
std::optional<double> measuredTitlebarHeight(const Window& window, double windowTop) {
    const auto descendants = window.descendants();
    for (const UIElementRef& descendant : descendants) {
        if (!descendant || !hasRole(*descendant, Role::toolbar))
            continue;
        const CGRect toolbar = descendant->frame();
        if (toolbar.minY() >= windowTop) {
            const double height = (toolbar.minY() - windowTop) + toolbar.height();
            if (height > defaultTitlebarHeight)
                return height;
        }
        break;
    }
    UIElementRef closeButton;
    for (const UIElementRef& descendant : descendants) {
        if (descendant && descendant->subrole() == Subrole::closeButton) {
            closeButton = descendant;
            break;
        }
    }
    if (!closeButton)
        closeButton = readElement(window, Attribute::closeButton);
    if (closeButton) {
        const double middle = closeButton->frame().midY();
        if (middle > windowTop)
            return (middle - windowTop) * 2 + 1.0;
    }
    return std::nullopt;
}

// Whether the conversation gave up on the element's application: nothing could be done to it.
bool isSilent(const desktop::Conversation& conversation, const desktop::UIElement& element) {
    const auto pid = element.pid();
    return pid && conversation.record()->hasGivenUpOn(*pid);
}

// The gesture goes on with the conversation of its start for as long as it holds what it found,
// so that it waits at most once on an application that stops answering. The window does not keep
// it: the snapped-window registry may hold the window long after the gesture.
std::optional<Origin> keepingConversation(std::optional<Origin> origin,
                                          const desktop::Conversation& conversation) {
    if (!origin)
        return origin;
    const std::array<desktop::UIElement*, 5> found{origin->element.get(), origin->tab.get(),
                                                   origin->application.get(),
                                                   origin->minDockItem.get(), origin->space.get()};
    for (desktop::UIElement* element : found) {
        if (element != nullptr)
            element->keepConversation(conversation.record());
    }
    return origin;
}

struct TitlebarHeights {
    std::map<std::string, double> cache;
};

}  // namespace

DesktopOriginQuery::DesktopOriginQuery(const desktop_calls::CGEvent& event, UIElementRef element,
                                       const EngineSettings& settings)
    : event_(event),
      element_(elementHoldingLocation(std::move(element), event.location)),
      settings_(settings) {
    bundleIdentifier_ = bundleIdentifierOf(element_->application());
    role_ = element_->role();
}

std::optional<Subrole> DesktopOriginQuery::subrole() {
    return element_->subrole();
}

bool DesktopOriginQuery::hasAncestorWithRole(Role role) {
    for (const UIElementRef& ancestor : element_->ancestors()) {
        if (ancestor && hasRole(*ancestor, role))
            return true;
    }
    return false;
}

bool DesktopOriginQuery::isBlacklisted() {
    return settings_.isBlacklisted(bundleIdentifier_);
}

// Every flag of "superModifier" is held; a setting without flags always counts as held.
bool DesktopOriginQuery::isSuperModifierHeld() {
    const std::uint64_t held =
        event_.flags.rawValue() & desktop_calls::CGEventFlags::maskDeviceIndependent.rawValue();
    const std::uint64_t super = settings_.superModifier().rawValue();
    return (held & super) == super;
}

bool DesktopOriginQuery::isMissionControlSpace() {
    space_ = desktop::MissionControlSpace::make(element_);
    return space_ != nullptr;
}

bool DesktopOriginQuery::isApplicationTile() {
    tile_ = desktop::DockItem::make(*element_);
    return tile_ != nullptr;
}

bool DesktopOriginQuery::hasTileApplication() {
    const auto url = tile_->attribute<desktop_calls::ax::Url>(Attribute::url);
    if (!url)
        return false;
    const auto bundleIdentifier = tile_->bundleIdentifier();
    if (!bundleIdentifier)
        return false;
    tileApplication_ = Application::applicationForBundleIdentifier(*bundleIdentifier);
    if (!tileApplication_)
        tileApplication_ = Application::applicationForBundleURL(url->text);
    return tileApplication_ != nullptr;
}

bool DesktopOriginQuery::isTileApplicationBlacklisted() {
    return settings_.isBlacklisted(bundleIdentifierOf(tileApplication_));
}

bool DesktopOriginQuery::requiresSuperModifier() {
    return settings_.requireSuperMod();
}

bool DesktopOriginQuery::hasTileApplicationWindow() {
    window_ = firstUnminimizedWindow(*tileApplication_);
    return window_ != nullptr;
}

bool DesktopOriginQuery::isMinimizedWindowTile() {
    minimizedTile_ = desktop::MinDockItem::make(*element_);
    return minimizedTile_ != nullptr;
}

bool DesktopOriginQuery::isOutsideVisibleFrame() {
    const auto screen = desktop::screenUnderMouse();
    return !(screen && screen->visibleFrame().containsPoint(event_.unflippedLocation));
}

bool DesktopOriginQuery::isMenuBarWindowFullscreen() {
    menuBarApplication_ = element_->application();
    if (menuBarApplication_) {
        if (const auto main = readElement(*menuBarApplication_, Attribute::mainWindow))
            window_ = Window::make(*main);
    }
    if (!window_)
        window_ = Window::make(*element_);
    return window_ && window_->isFullscreen().value_or(false);
}

bool DesktopOriginQuery::hasWindow() {
    window_ = element_->window();
    return window_ != nullptr;
}

bool DesktopOriginQuery::isUnclosableSystemDialog() {
    return window_->subrole() == Subrole::systemDialog && !window_->canClose();
}

double DesktopOriginQuery::offsetBelowWindowTop() {
    windowTop_ = window_->attribute<CGPoint>(Attribute::position).value_or(CGPoint()).y;
    return event_.location.y - windowTop_;
}

bool DesktopOriginQuery::isMissionControlShowing() {
    return desktop::isMissionControlShowing();
}

bool DesktopOriginQuery::isOnTab() {
    tab_ = desktop::Tab::make(element_, window_, event_.location);
    return tab_ != nullptr;
}

// The measured height is cached for the application unless the window is in full screen, where
// the bars are laid out differently; without one the application's cached height stands in, else
// the default.
double DesktopOriginQuery::titlebarHeight() {
    const std::optional<double> measured = measuredTitlebarHeight(*window_, windowTop_);
    auto& cache = titlebarHeightCache();
    if (!measured) {
        if (const auto cached = cache.find(bundleIdentifier_); cached != cache.end()) {
            platform::output::printLine("Origin: Special height " + heightText(cached->second) +
                                        " used for " + bundleIdentifier_);
            return cached->second;
        }
        platform::output::printLine("Origin: Default height used for " + bundleIdentifier_);
        return defaultTitlebarHeight;
    }
    if (!window_->isFullscreen().value_or(false)) {
        cache[bundleIdentifier_] = *measured;
        platform::output::printLine("Origin: Special height " + heightText(*measured) +
                                    " cached for " + bundleIdentifier_);
    }
    return *measured;
}

Origin DesktopOriginQuery::origin(OriginType type) {
    Origin origin = makeOrigin(type);
    switch (type) {
        case OriginType::mcSpace:
            origin.space = space_;
            return origin;
        case OriginType::minDockItem:
            origin.minDockItem = minimizedTile_;
            return origin;
        case OriginType::dockItem:
            tileApplication_->setDockItem(tile_);
            origin.window = firstUnminimizedWindow(*tileApplication_);
            origin.application = tileApplication_;
            return origin;
        case OriginType::menubar:
        case OriginType::menubarFS:
        case OriginType::menu:
        case OriginType::menuFS:
            origin.application = menuBarApplication_;
            origin.window = window_;
            return origin;
        default:
            break;
    }
    if (tileApplication_) {
        // A window gesture from a Dock tile: the application's first window, on its screen.
        if (auto screen = window_->screen())
            origin.screen = std::move(*screen);
        origin.window = window_;
        origin.application = tileApplication_;
        return origin;
    }
    origin.element = element_;
    origin.window = window_;
    origin.application = element_->application();
    origin.tab = tab_;
    return origin;
}

std::optional<Origin> originAtPointer(const desktop_calls::CGEvent& event,
                                      const EngineSettings& settings) {
    // Each question once, and an application that stops answering is asked nothing more.
    const desktop::Conversation conversation(desktop::Conversation::Answers::kept);
    const CGPoint location = event.location;
    UIElementRef element = desktop::SystemWide::shared()->elementAtPosition(location.x, location.y);
    if (!element)
        return std::nullopt;
    DesktopOriginQuery query(event, element, settings);
    std::optional<Origin> origin;
    if (const auto type = classifyOrigin(query))
        origin = query.origin(*type);
    if (isSilent(conversation, *element))
        return std::nullopt;
    return keepingConversation(std::move(origin), conversation);
}

std::optional<Origin> originForHotkey(const EngineSettings& settings) {
    const desktop::Conversation conversation(desktop::Conversation::Answers::kept);
    if (desktop::isMissionControlShowing())
        return std::nullopt;
    auto window = desktop::SystemWide::shared()->focusedWindow();
    if (!window)
        return std::nullopt;
    auto application = window->application();
    if (!application)
        return std::nullopt;
    if (settings.isBlacklisted(bundleIdentifierOf(application)))
        return std::nullopt;

    Origin origin = makeOrigin(OriginType::hotkey);
    const CGRect frame = window->frame();
    if (isSilent(conversation, *window))
        return std::nullopt;
    origin.location = desktop::flipPoint(CGPoint{frame.midX(), frame.minY()});
    if (auto screen = window->screen())
        origin.screen = std::move(*screen);
    origin.window = std::move(window);
    origin.application = std::move(application);
    return keepingConversation(std::move(origin), conversation);
}

std::map<std::string, double>& titlebarHeightCache() {
    return platform::processPart<TitlebarHeights>().cache;
}

}  // namespace zoral::engine
