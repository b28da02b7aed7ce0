#pragma once

// Alerts as the program shows them on a screen: a window of the program's own, or a sheet on one
// of its windows, in the current appearance. The program's icon (or the alert's image) stands at
// the left of the message in bold and the informative text below it; the buttons stand at the
// bottom right, right to left in the order they were added. The first is the default button,
// drawn as the default and pressed by Return; a button titled "Cancel" is pressed by Escape, as
// the system's alerts have it. A press takes the alert off the screen and then tells whoever
// presented it which button it was.
//
// AlertWindows is the presenter that the simulated desktop shows alerts through where the program
// runs on a screen (desktop_calls/alerts.h). Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "desktop_calls/alerts.h"
#include "ui/widgets/button.h"
#include "ui/widgets/titled_window.h"

namespace zoral::ui {

// The regular window of the program with the number, while it exists; none for another number.
std::shared_ptr<TitledWindow> titledWindowWithNumber(desktop_calls::WindowNumber number);

// The alert's content in a window of its size: `pressed` gets the place of the button pressed
// (0 the first). The buttons come back in the order they were added.
struct AlertPanel {
    std::shared_ptr<TitledWindow> window;
    std::vector<std::shared_ptr<Button>> buttons;
};
AlertPanel makeAlertPanel(const desktop_calls::Alert& alert,
                          std::function<void(std::size_t)> pressed);

class AlertWindows final : public desktop_calls::AlertPresenter {
public:
    AlertWindows() = default;
    // Takes the alerts it shows off the screen.
    ~AlertWindows() override;
    AlertWindows(const AlertWindows&) = delete;
    AlertWindows& operator=(const AlertWindows&) = delete;

    // A sheet on the window with the number, when there is one; a window of its own, centred on
    // the main display, otherwise (also for a window that is gone).
    std::uint64_t present(const desktop_calls::Alert& alert,
                          std::optional<desktop_calls::WindowNumber> sheetWindow,
                          std::function<void(std::size_t)> pressed) override;
    void dismiss(std::uint64_t shown) override;

    // What shows the alert, while it is shown; none afterwards.
    std::optional<AlertPanel> panel(std::uint64_t shown) const;

private:
    struct Shown {
        AlertPanel panel;
        // The window it is a sheet on; none for an alert in a window of its own.
        std::weak_ptr<TitledWindow> parent;
        bool isSheet = false;
        std::function<void(std::size_t)> pressed;
    };

    // Takes the alert off the screen; its record, when it was still shown.
    std::optional<Shown> takeOff(std::uint64_t shown);

    std::map<std::uint64_t, Shown> shown_;
    std::uint64_t last_ = 0;
};

}  // namespace zoral::ui
