#pragma once

// A tab in a window of its own, as the preferences window shows one tab at a time.

#include <memory>
#include <string>

#include "ui/widgets/titled_window.h"
#include "ui/widgets/view_controller.h"

namespace zoral::preferences::testing {

// Shows the window with the tab, made the first time (which loads the tab's view, and titles the
// window when a title is given); showing it makes the tab appear.
inline void showTab(std::shared_ptr<ui::TitledWindow>& window,
                    const std::shared_ptr<ui::ViewController>& tab, const std::string& title = "") {
    if (!window) {
        window = ui::TitledWindow::withContentViewController(tab);
        if (!title.empty())
            window->setTitle(title);
    }
    window->makeKeyAndOrderFront();
    window->contentView()->layoutSubtreeIfNeeded();
}

}  // namespace zoral::preferences::testing
