#include "ui/widgets/event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "ui/widgets/application.h"
#include "ui/widgets/view_report.h"

namespace zoral::ui {

struct ToolkitEventLoop::State {
    explicit State(platform::RunLoop& loop) : runLoop(loop) {}

    platform::RunLoop& runLoop;
    // The main thread's, for other threads to wake.
    QAbstractEventDispatcher* dispatcher = nullptr;
    // Ends a wait at the scheduler's next deadline.
    QTimer deadline;
};

void processToolkitEvents() {
    ensureApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

ToolkitEventLoop::ToolkitEventLoop() : state_(std::make_unique<State>(platform::RunLoop::main())) {
    ensureApplication();
    startViewReportWhenAsked();
    state_->dispatcher = QCoreApplication::eventDispatcher();
    state_->deadline.setSingleShot(true);
    state_->deadline.setTimerType(Qt::PreciseTimer);
    state_->runLoop.setWaiter(this);
}

ToolkitEventLoop::~ToolkitEventLoop() {
    if (state_->runLoop.waiter() == this)
        state_->runLoop.setWaiter(nullptr);
}

void ToolkitEventLoop::wait(std::optional<std::chrono::nanoseconds> timeout) {
    if (timeout && timeout->count() <= 0) {
        processToolkitEvents();
        return;
    }
    if (timeout) {
        // Whole milliseconds, rounded up: a wait that ended before the deadline would only be
        // waited again.
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*timeout).count();
        state_->deadline.start(
            static_cast<int>(std::min<long long>(milliseconds, std::numeric_limits<int>::max())));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    state_->deadline.stop();
}

void ToolkitEventLoop::wake() {
    state_->dispatcher->wakeUp();
}

}  // namespace zoral::ui
