#include "sim/alerts.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/scheduler.h"
#include "sim/world.h"

namespace zoral::sim {

using desktop_calls::ModalResponse;

Alerts::Alerts(World& world, Journal& journal)
    : world_(world), journal_(journal), queue_("AlertAnswers") {}

Alerts& Alerts::of(World& world) {
    return world.component<Alerts>();
}

Alerts& Alerts::current() {
    return of(World::current());
}

std::vector<AlertShown> Alerts::onScreen() const {
    std::vector<AlertShown> shown;
    for (const auto& alert : onScreen_)
        shown.push_back(alert->record);
    return shown;
}

std::shared_ptr<Alerts::Shown> Alerts::show(
    const desktop_calls::Alert& alert, std::optional<desktop_calls::WindowNumber> sheetWindow) {
    auto shown = std::make_shared<Shown>();
    shown->record = AlertShown{.time = platform::uptimeSeconds(),
                               .alert = ++lastAlert_,
                               .messageText = alert.messageText,
                               .informativeText = alert.informativeText,
                               .style = alert.alertStyle,
                               .icon = alert.icon,
                               .buttons = alert.buttonTitles(),
                               .sheetWindow = sheetWindow};
    onScreen_.push_back(shown);
    journal_.record(shown->record);
    if (presenter_ != nullptr) {
        shown->presented =
            presenter_->present(alert, sheetWindow,
                                [this, weakWorld = world_.weak(),
                                 weakShown = std::weak_ptr<Shown>(shown)](std::size_t button) {
                                    // The alerts are the world's: while it lives, so do they.
                                    const auto world = weakWorld.lock();
                                    const auto target = weakShown.lock();
                                    if (!world || !target)
                                        return;
                                    // Gone from the screen already.
                                    target->presented.reset();
                                    press(target, button);
                                });
    }
    if (!arranged_.empty()) {
        const Arranged arranged = arranged_.front();
        arranged_.pop_front();
        queue_.asyncAfter(platform::DispatchTime::now() + arranged.delay,
                          [this, weakWorld = world_.weak(), weakShown = std::weak_ptr<Shown>(shown),
                           button = arranged.button] {
                              const auto world = weakWorld.lock();
                              const auto target = weakShown.lock();
                              if (world && target)
                                  press(target, button);
                          });
    }
    return shown;
}

bool Alerts::answer(std::size_t button) {
    return !onScreen_.empty() && press(onScreen_.back(), button);
}

bool Alerts::answer(std::string_view title) {
    if (onScreen_.empty())
        return false;
    const auto& buttons = onScreen_.back()->record.buttons;
    const auto found = std::find(buttons.begin(), buttons.end(), title);
    return found != buttons.end() &&
           press(onScreen_.back(), static_cast<std::size_t>(found - buttons.begin()));
}

void Alerts::answerNextWith(std::size_t button, double delay) {
    arranged_.push_back({button, delay});
}

bool Alerts::press(std::shared_ptr<Shown> shown, std::size_t button) {
    const auto found = std::find(onScreen_.begin(), onScreen_.end(), shown);
    if (found == onScreen_.end() || button >= shown->record.buttons.size())
        return false;
    onScreen_.erase(found);
    if (shown->presented && presenter_ != nullptr)
        presenter_->dismiss(*std::exchange(shown->presented, std::nullopt));
    const ModalResponse response =
        desktop_calls::alertFirstButtonReturn + static_cast<ModalResponse>(button);
    shown->response = response;
    journal_.record(AlertAnswered{
        .time = platform::uptimeSeconds(), .alert = shown->record.alert, .response = response});
    if (auto completion = std::move(shown->completion)) {
        auto deliver = [completion = std::move(completion), response] { completion(response); };
        if (!sessions_.empty()) {
            sessions_.back()->inbox.push_back(std::move(deliver));
        } else {
            platform::DispatchQueue::main().async(std::move(deliver));
        }
    }
    // A wait for the answer checks again.
    platform::Scheduler::current().wake();
    return true;
}

void Alerts::waitUntil(const std::function<bool()>& condition, const char* what) {
    platform::Scheduler& scheduler = platform::Scheduler::current();
    // On the machine's clock the person answers in a window meanwhile.
    const platform::Scheduler::ModalWait modal(scheduler);
    if (!scheduler.drive(condition, platform::DispatchTime::never(),
                         /*waitWhenIdle=*/!scheduler.isVirtual())) {
        throw std::logic_error(std::string(what) + " waits for an answer that nothing will give");
    }
}

ModalResponse Alerts::runModal(const desktop_calls::Alert& alert) {
    const auto shown = show(alert, std::nullopt);
    waitUntil([shown] { return shown->response.has_value(); }, "a modal alert");
    return *shown->response;
}

void Alerts::beginSheet(const desktop_calls::Alert& alert, desktop_calls::WindowNumber window,
                        std::function<void(ModalResponse)> completionHandler) {
    show(alert, window)->completion = std::move(completionHandler);
}

ModalResponse Alerts::runModalSession(desktop_calls::WindowNumber /*window*/) {
    const auto session = std::make_shared<Session>();
    sessions_.push_back(session);
    // Out of the list however the session ends, also when the scheduler unwinds it after the
    // world has gone.
    struct Leave {
        Alerts& alerts;
        std::weak_ptr<World> world;
        std::shared_ptr<Session> session;
        ~Leave() {
            if (const auto owner = world.lock())
                std::erase(alerts.sessions_, session);
        }
    } leave{*this, world_.weak(), session};
    for (;;) {
        while (!session->inbox.empty()) {
            auto work = std::move(session->inbox.front());
            session->inbox.pop_front();
            work();
        }
        if (session->stopped)
            return *session->stopped;
        waitUntil([session] { return session->stopped || !session->inbox.empty(); },
                  "a modal session");
    }
}

void Alerts::stopModal(ModalResponse code) {
    if (sessions_.empty())
        return;
    sessions_.back()->stopped = code;
    platform::Scheduler::current().wake();
}

void Alerts::beep() {
    journal_.record(Beep{.time = platform::uptimeSeconds()});
}

}  // namespace zoral::sim

namespace zoral::desktop_calls {

ModalResponse Alert::runModal() const {
    return sim::Alerts::current().runModal(*this);
}

void Alert::beginSheetModalForWindow(WindowNumber window,
                                     std::function<void(ModalResponse)> completionHandler) const {
    sim::Alerts::current().beginSheet(*this, window, std::move(completionHandler));
}

void beep() {
    sim::Alerts::current().beep();
}

ModalResponse runModalForWindow(WindowNumber window) {
    return sim::Alerts::current().runModalSession(window);
}

void stopModalWithCode(ModalResponse code) {
    sim::Alerts::current().stopModal(code);
}

}  // namespace zoral::desktop_calls
