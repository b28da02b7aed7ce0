#include "sim/enhanced_interface.h"

#include "platform/dispatch_time.h"

namespace zoral::sim {

std::optional<bool> EnhancedInterface::value(desktop_calls::ProcessId pid) const {
    const auto found = values_.find(pid);
    return found == values_.end() ? std::nullopt : std::optional<bool>(found->second);
}

void EnhancedInterface::setValue(desktop_calls::ProcessId pid, std::optional<bool> value) {
    if (value)
        values_[pid] = *value;
    else
        values_.erase(pid);
}

void EnhancedInterface::write(desktop_calls::ProcessId pid, bool value) {
    values_[pid] = value;
    journal_.record(
        EnhancedInterfaceWrite{pid, value, platform::DispatchTime::now().uptimeSeconds()});
}

std::vector<EnhancedInterfaceWrite> EnhancedInterface::writes() const {
    return journal_.recordsOf<EnhancedInterfaceWrite>();
}

void EnhancedInterface::clearWrites() {
    journal_.clear<EnhancedInterfaceWrite>();
}

}  // namespace zoral::sim
