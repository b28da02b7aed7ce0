#pragma once

// The base of the program's own windows: a toolkit window (frameless, translucent, drawn by the
// program) that is also a window of the desktop, registered with the window server at its level,
// frame and alpha, so that what the program shows can be asked of the desktop. Frames are in the
// bottom-left coordinates of the primary display, as the system's toolkit gives them.
//
// The window's content is a model (a visual-effect view with its layers) that the window paints;
// callers change the model and ask for a redraw. Animations of the alpha and the frame run on the
// program's scheduler (ui/toolkit/animator.h).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desktop_calls/program_windows.h"
#include "desktop_calls/screens.h"
#include "platform/geometry.h"
#include "ui/toolkit/animator.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/visual_effect_view.h"
#include "ui/widgets/image.h"

namespace zoral::ui {

// What a window is made with, after the toolkit's window properties.
struct WindowConfiguration {
    // The toolkit's style-mask bits.
    static constexpr std::uint64_t borderless = 0;
    static constexpr std::uint64_t titled = 1;
    static constexpr std::uint64_t fullSizeContentView = 1u << 15;
    // The toolkit's collection-behaviour bits.
    static constexpr std::uint64_t canJoinAllSpaces = 1;
    static constexpr std::uint64_t fullScreenAuxiliary = 1u << 8;
    // The toolkit's animation behaviours.
    static constexpr std::int64_t animationBehaviorNone = 2;

    platform::CGRect contentRect;
    std::uint64_t styleMask = borderless;
    std::int64_t level = 0;
    bool ignoresMouseEvents = false;
    bool movableByWindowBackground = false;
    std::int64_t animationBehavior = 0;
    std::uint64_t collectionBehavior = 0;
    bool opaque = true;
    bool hasShadow = false;
    bool titlebarAppearsTransparent = false;
    // None: the window shows the system's appearance.
    std::optional<AppearanceName> appearance;
};

// Whether the screen blends the program's translucent windows with what lies below them (an X
// screen does only while a compositing manager runs). It may change while the program runs: asked
// of the X server at every order-front, the answer taken when it comes (the last one stands until
// then), and the windows on screen follow it.
bool screenBlendsWindows();
// For tests: what screenBlendsWindows answers; none for the screen's own answer.
void setScreenBlendsWindowsForTesting(std::optional<bool> blends);

class Window {
public:
    explicit Window(const WindowConfiguration& configuration);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const WindowConfiguration& configuration() const { return configuration_; }
    desktop_calls::WindowNumber windowNumber() const { return number_; }
    AppearanceName effectiveAppearance() const;

    // --- Frame
    platform::CGRect frame() const { return frame_; }
    // Moves and resizes at once, ending a running frame animation.
    void setFrame(platform::CGRect frame);
    void setFrameOrigin(platform::CGPoint origin);
    // Glides to the frame over animationResizeTime(frame) seconds.
    void setFrameAnimated(platform::CGRect frame);
    // How long an animated frame change lasts.
    virtual double animationResizeTime(platform::CGRect newFrame) const;
    bool isAnimatingFrame() const { return frameAnimator_.isRunning(); }
    // The display that holds the largest part of the window; none when it lies on none.
    std::optional<desktop_calls::NSScreen> screen() const;
    // Centres the window in its display's visible frame; a window on no display stays.
    void centerOnScreen();

    // --- Alpha
    double alphaValue() const { return alpha_; }
    // Sets the alpha at once, ending a running alpha animation.
    void setAlphaValue(double alpha);
    // Animates the alpha to the target with the timing function over the duration; the completion
    // runs when it ends, and never when the animation is stopped (by a new animation or a direct
    // setAlphaValue).
    void animateAlphaValue(double target, double duration, TimingFunction timing,
                           std::function<void()> completion);
    bool isAnimatingAlpha() const { return alphaAnimator_.isRunning(); }

    // --- On screen
    bool isVisible() const { return visible_; }
    // Brings the window on screen in front of its level (the program never becomes active for
    // it, so this also stands for making it key). The program's windows on screen stay stacked by
    // their levels, whatever order they were ordered front in.
    void orderFront();
    void orderOut();

    // --- Where the screen cannot blend
    // There a translucent window is an opaque block that hides what lies below it, its
    // transparent parts black. A window given an outline width shows only a band of that width
    // along its edge instead, in two tones (a light and a dark line) so that it stands out on
    // whatever lies below, and what lies below shows through its inside; at 0 (the default) it
    // shows whole, cut to its content's rounded corners. Decided at every order-front.
    void setOutlineWidthWithoutBlending(double width);
    double outlineWidth() const { return outlineWidth_; }
    // Whether the window shows as its outline (the screen did not blend at its last order-front).
    bool isOutlined() const { return unblended_ && outlineWidth_ > 0; }
    // The parts of the window that the screen shows, in the window's top-left coordinates; empty
    // while it shows the whole window or is off screen.
    std::vector<platform::CGRect> shownShape() const;

    // --- Content
    VisualEffectView& contentView() { return contentView_; }
    const VisualEffectView& contentView() const { return contentView_; }
    // Asks for the content to be painted again.
    void setNeedsDisplay();
    // Paints the window's content offscreen at its size, as the user would see it at alpha 1.
    Image render() const;

private:
    struct Widget;
    friend bool screenBlendsWindows();

    enum class FrameStep { whole, mayBeLeftOut };
    void applyFrame(platform::CGRect frame, FrameStep step);
    // Shows the window whole or as its outline, as the screen blends or not.
    void applyBlending(bool blends);
    // Looks for the X server's answer of whether the screen blends until it comes, and has the
    // windows on screen follow it.
    static void followScreenBlending();
    void applyAlpha(double alpha);
    void restack();

    WindowConfiguration configuration_;
    platform::CGRect frame_;
    double alpha_ = 1;
    bool visible_ = false;
    double outlineWidth_ = 0;
    // The screen did not blend at the last order-front.
    bool unblended_ = false;
    VisualEffectView contentView_;
    desktop_calls::WindowNumber number_ = 0;
    Animator alphaAnimator_;
    Animator frameAnimator_;
    std::unique_ptr<Widget> widget_;
};

}  // namespace zoral::ui
