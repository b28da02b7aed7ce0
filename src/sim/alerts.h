#pragma once

// The program's alerts, beeps and modal sessions in the simulated desktop (desktop_calls/alerts.h).
// Every alert the program shows and every answer the user gives is written to the world's
// journal; an alert stays on screen until the user (a test, a world script) presses one of its
// buttons. A modal alert and a modal session block their caller the way blocking work waits on
// the scheduler: the rest of the program's work runs on around them (except, while a main-queue
// item waits, the main queue's later items). An answer to a sheet runs the sheet's completion
// handler inside the innermost modal session, or on the main queue when none runs.
//
// Where the program runs on a screen, a presenter (desktop_calls/alerts.h) puts each alert on it
// too, and the person's press answers it as a test's would; an alert answered another way leaves
// the screen. A modal wait then takes the window system's events meanwhile, as the system's does.
//
// A wait that nothing can end any more (no answer given, none arranged, no work left to run) is
// a fault of the caller: it throws std::logic_error, where the system would hang.
//
// A component of the world: Alerts::of(world). Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop_calls/alerts.h"
#include "platform/dispatch.h"
#include "sim/journal.h"

namespace zoral::sim {

class World;

class Alerts {
public:
    Alerts(World& world, Journal& journal);
    static Alerts& of(World& world);
    static Alerts& current();

    // --- The user's side
    // The alerts on screen, oldest first.
    std::vector<AlertShown> onScreen() const;
    // Presses a button of the newest alert: by its place (0 the first), or by its title. False,
    // changing nothing, when no alert is on screen or it has no such button.
    bool answer(std::size_t button);
    bool answer(std::string_view title);
    // The next alert to show up is answered with the button that long after it shows: for the
    // answers a test or a script knows in advance, when the alert blocks their own code.
    void answerNextWith(std::size_t button, double delay = 0);

    // Shows the alerts shown from now on through the presenter too; none to stop. Not owned: it
    // must outlive its use or be taken away first.
    void setPresenter(desktop_calls::AlertPresenter* presenter) { presenter_ = presenter; }

    // --- The platform calls
    desktop_calls::ModalResponse runModal(const desktop_calls::Alert& alert);
    void beginSheet(const desktop_calls::Alert& alert, desktop_calls::WindowNumber window,
                    std::function<void(desktop_calls::ModalResponse)> completionHandler);
    desktop_calls::ModalResponse runModalSession(desktop_calls::WindowNumber window);
    void stopModal(desktop_calls::ModalResponse code);
    void beep();

private:
    struct Shown {
        AlertShown record;
        std::optional<desktop_calls::ModalResponse> response;
        std::function<void(desktop_calls::ModalResponse)> completion;
        // Its number with the presenter that shows it, while one does.
        std::optional<std::uint64_t> presented;
    };
    struct Session {
        std::optional<desktop_calls::ModalResponse> stopped;
        std::deque<std::function<void()>> inbox;
    };
    struct Arranged {
        std::size_t button = 0;
        double delay = 0;
    };

    std::shared_ptr<Shown> show(const desktop_calls::Alert& alert,
                                std::optional<desktop_calls::WindowNumber> sheetWindow);
    // Takes its own reference: the alert leaves the screen on the way.
    bool press(std::shared_ptr<Shown> shown, std::size_t button);
    // Blocks until the condition holds; throws when nothing can make it hold.
    void waitUntil(const std::function<bool()>& condition, const char* what);

    World& world_;
    Journal& journal_;
    // The system's own queue, on which arranged answers come.
    platform::DispatchQueue queue_;
    std::uint64_t lastAlert_ = 0;
    std::vector<std::shared_ptr<Shown>> onScreen_;
    std::vector<std::shared_ptr<Session>> sessions_;
    std::deque<Arranged> arranged_;
    desktop_calls::AlertPresenter* presenter_ = nullptr;
};

}  // namespace zoral::sim
