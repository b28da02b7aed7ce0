#pragma once

// Buttons after the toolkit's: push buttons, checkboxes (two states, or three with the mixed
// state) and the round help badge. A click sends the action; a checkbox moves to its next state
// first. Setting the state from code sends nothing.
//
// A push button may have a key equivalent, the key that presses it in its window when nothing in
// the window takes the key first (the focused control keeps its own keys; Space presses the
// focused button): Return (and Enter) for the window's default button, which is drawn in the
// accent colour as the default, or Escape, the key of a Cancel button. A sheet's buttons answer
// for the window it is on, and the window's own controls take no keys while a sheet is up. Main
// thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/widgets/control.h"

namespace zoral::ui {

enum class ButtonKind : std::uint8_t { push, checkbox, help };

// The toolkit's numbers for the bezels a push button may have.
enum class BezelStyle : std::uint8_t {
    push = 1,
    regularSquare = 2,
    helpButton = 9,
    recessed = 13,
    inline_ = 15,  // "inline" is a keyword
};

enum class ControlState : std::int8_t { mixed = -1, off = 0, on = 1 };

class Button : public Control {
public:
    explicit Button(ButtonKind kind = ButtonKind::push, std::string title = "");
    static std::shared_ptr<Button> pushButton(std::string title) {
        return std::make_shared<Button>(ButtonKind::push, std::move(title));
    }
    static std::shared_ptr<Button> checkbox(std::string title) {
        return std::make_shared<Button>(ButtonKind::checkbox, std::move(title));
    }
    static std::shared_ptr<Button> helpButton() {
        return std::make_shared<Button>(ButtonKind::help);
    }

    // The action of a click, with this button as its sender.
    using Action = std::function<void(Button& sender)>;
    void setAction(Action action) { storeAction(*this, std::move(action)); }

    ButtonKind kind() const { return kind_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    BezelStyle bezelStyle() const { return bezel_; }
    void setBezelStyle(BezelStyle style);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);

    // A checkbox's state; push buttons stay off.
    ControlState state() const;
    void setState(ControlState state);
    bool allowsMixedState() const { return allowsMixed_; }
    void setAllowsMixedState(bool allows) { allowsMixed_ = allows; }
    // The state a click moves to: with the mixed state on, off, mixed, on again; with two
    // states, off from on and on from any other.
    virtual ControlState nextState() const;

    // Clicks the button as the user would: a checkbox moves to its next state, the action is sent.
    void performClick();

    // The toolkit's key equivalents that the buttons answer to.
    static constexpr std::string_view returnKey = "\r";
    static constexpr std::string_view escapeKey = "\x1b";
    // Empty: no key presses the button.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    // Return or Escape (or empty); a push button's only.
    void setKeyEquivalent(std::string key);
    // Whether the button is its window's default button (its key equivalent is Return).
    bool isDefaultButton() const { return keyEquivalent_ == returnKey; }

protected:
    void viewDidChangeEffectiveAppearance() override;

private:
    void applyLook();

    ButtonKind kind_;
    std::string title_;
    BezelStyle bezel_ = BezelStyle::push;
    bool bordered_ = true;
    bool allowsMixed_ = false;
    std::string keyEquivalent_;
};

}  // namespace zoral::ui
