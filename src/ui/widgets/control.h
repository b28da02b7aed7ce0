#pragma once

// Controls after the toolkit's: a view with an enabled state, a size, a font and an action. The
// action runs when the user acts on the control (a click, a drag, a choice); setting a control's
// state or value from code never runs it, so that code filling controls from the settings writes
// nothing back. Each kind of control takes an action whose sender is of that kind (a slider's
// action gets the slider), so that no action has to find out what sent it. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "ui/widgets/color.h"
#include "ui/widgets/view.h"

class QFont;

namespace zoral::ui {

enum class ControlSize : std::uint8_t { regular = 0, small = 1, mini = 2, large = 3 };

enum class FontWeight : std::uint8_t { regular, medium, semibold, bold };

// The toolkit's numbers.
enum class FocusRingType : std::uint8_t { defaultType = 0, none = 1, exterior = 2 };

struct Font {
    double pointSize = 13;
    FontWeight weight = FontWeight::regular;

    static Font system(double size, FontWeight weight = FontWeight::regular) {
        return {size, weight};
    }
    static Font boldSystem(double size) { return {size, FontWeight::bold}; }

    friend bool operator==(const Font&, const Font&) = default;
};

class Control : public View {
public:
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    bool hasAction() const { return static_cast<bool>(action_); }
    // Sends the action now (what the toolkit does on a user's change); nothing without one.
    void sendAction();

    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize size);
    const Font& font() const { return font_; }
    void setFont(Font font);
    FocusRingType focusRingType() const { return focusRing_; }
    // Whether the control draws a ring while it has the keyboard's focus.
    void setFocusRingType(FocusRingType type);
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

protected:
    // A control that draws nothing of its own: a plain view that acts on the mouse.
    Control();
    explicit Control(std::unique_ptr<QWidget> widget);
    // Keeps the action of a kind's setAction, to be sent with this control, of that kind, as
    // the sender; an empty action removes it.
    template <class Sender>
    void storeAction(Sender& self, std::function<void(std::type_identity_t<Sender>&)> action) {
        if (action)
            action_ = [&self, action = std::move(action)] { action(self); };
        else
            action_ = nullptr;
    }
    // The font at the control's size, as the toolkit draws it.
    void applyFont();
    // Sizes a control that no layout places to its content.
    void fitToContent();
    virtual void didChangeFont() {}

private:
    bool enabled_ = true;
    std::function<void()> action_;
    ControlSize controlSize_ = ControlSize::regular;
    Font font_;
    FocusRingType focusRing_ = FocusRingType::defaultType;
    std::int64_t tag_ = 0;
};

// The toolkit's font for ours (for the drawing code of ui/).
QFont qtFont(const Font& font);

// An action (of a control, or of anything that sends itself to a std::function) that calls the
// member on the controller while the controller lives, and does nothing once it has gone: the
// controller owns the views and menus that hold its actions, so they hold it weakly.
template <class Controller, class Sender>
std::function<void(Sender&)> bindAction(std::weak_ptr<Controller> controller,
                                        void (Controller::*member)(Sender&)) {
    return [weak = std::move(controller), member](Sender& sender) {
        if (const auto self = weak.lock())
            ((*self).*member)(sender);
    };
}
// The same for a controller that knows its own shared pointer, from inside it (a view controller
// loading its views). It must be owned by a shared pointer by then (not in its constructor), or
// the action does nothing.
template <class Controller, class Sender>
std::function<void(Sender&)> bindAction(Controller& controller,
                                        void (Controller::*member)(Sender&)) {
    std::weak_ptr<Controller> weak;
    if (auto owner = controller.weak_from_this().lock())
        weak = std::shared_ptr<Controller>(std::move(owner), &controller);
    return bindAction(std::move(weak), member);
}

}  // namespace zoral::ui
