#include "desktop/ax_access.h"

#include <string>

#include "base/run_after_delay.h"
#include "desktop_calls/accessibility.h"
#include "desktop_calls/iohid.h"
#include "desktop_calls/screens.h"
#include "platform/dispatch.h"
#include "platform/output.h"
#include "platform/process_state.h"

namespace zoral::desktop {

namespace {

const char* grantedText(desktop_calls::iohid::RequestType request) {
    return desktop_calls::iohid::checkAccess(request) == desktop_calls::iohid::AccessType::granted
               ? "true"
               : "false";
}

}  // namespace

namespace {

// The monitor listens as long as the process's state lasts.
struct SharedAccess {
    std::shared_ptr<AXAccess> access = AXAccess::make();
};

}  // namespace

AXAccess& AXAccess::shared() {
    return *platform::processPart<SharedAccess>().access;
}

std::shared_ptr<AXAccess> AXAccess::make() {
    auto access = std::make_shared<AXAccess>(Passkey{});
    // Older systems have no input-monitoring access to report.
    if (desktop_calls::isOperatingSystemAtLeast({10, 15, 0})) {
        platform::output::printLine(std::string("IOHID: Post ") +
                                    grantedText(desktop_calls::iohid::RequestType::postEvent) +
                                    ", Listen " +
                                    grantedText(desktop_calls::iohid::RequestType::listenEvent));
    }
    access->recheck();
    access->changeToken_ = platform::DistributedNotificationCenter::defaultCenter().addObserver(
        changeNotification, std::nullopt,
        [weak = std::weak_ptr<AXAccess>(access)](const platform::DistributedNotification&) {
            base::runAfterDelay(platform::DispatchQueue::main(), recheckDelay, [weak] {
                if (auto self = weak.lock())
                    self->recheck();
            });
        });
    return access;
}

AXAccess::AXAccess(Passkey) {}

AXAccess::~AXAccess() {
    platform::DistributedNotificationCenter::defaultCenter().removeObserver(changeToken_);
}

void AXAccess::recheck() {
    setIsTrusted(desktop_calls::ax::isProcessTrusted());
    onChange_.fire(isTrusted());
}

void AXAccess::promptForAccess() {
    (void)desktop_calls::ax::isProcessTrustedWithOptions(true);
}

}  // namespace zoral::desktop
