#pragma once

// The simulated input-monitoring permission: one answer for posting events and one for
// listening to them, granted unless a test or world says otherwise.

#include "desktop_calls/iohid.h"

namespace zoral::sim {

// A component of the world (World::component<InputMonitoringAccess>()).
struct InputMonitoringAccess {
    desktop_calls::iohid::AccessType post = desktop_calls::iohid::AccessType::granted;
    desktop_calls::iohid::AccessType listen = desktop_calls::iohid::AccessType::granted;
};

}  // namespace zoral::sim
