#include "desktop/dispatch_control_item.h"

#include <utility>

#include "platform/dispatch_time.h"

namespace zoral::desktop {

DispatchControlItem::DispatchControlItem(platform::DispatchQueue queue,
                                         std::function<void()> handler)
    : queue_(std::move(queue)), handler_(std::move(handler)) {}

void DispatchControlItem::schedule(double delay, std::function<void()> closure) {
    const bool given = static_cast<bool>(closure);
    std::function<void()> body = given ? closure : handler_;
    if (!body)
        body = [] {};  // nothing to run is no reason to fail on the queue
    platform::DispatchWorkItem item(std::move(body));
    queue_.asyncAfter(platform::DispatchTime::now() + delay, item);
    if (given)
        handler_ = std::move(closure);
    pendingItem_ = item;  // cancels the work it held
}

}  // namespace zoral::desktop
