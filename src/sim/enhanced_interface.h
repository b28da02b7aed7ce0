#pragma once

// The enhanced accessibility interface of the simulated applications ("AXEnhancedUserInterface"
// on their application elements): each process's value and every write the program made, so that
// tests can see that the interface is switched off around frame changes and restored after.
// A world component (World::component<EnhancedInterface>()).

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop_calls/accessibility.h"
#include "desktop_calls/ax_names.h"
#include "sim/journal.h"

namespace zoral::sim {

class EnhancedInterface {
public:
    explicit EnhancedInterface(Journal& journal) : journal_(journal) {}

    static constexpr std::string_view attribute =
        desktop_calls::ax::attribute::enhancedUserInterface;

    // None: the application does not report the attribute (it can still be written).
    std::optional<bool> value(desktop_calls::ProcessId pid) const;
    // Sets the state as the application starts with it; not recorded.
    void setValue(desktop_calls::ProcessId pid, std::optional<bool> value);
    // A write through the accessibility interface: stored and recorded.
    void write(desktop_calls::ProcessId pid, bool value);

    // The writes, from the world's journal.
    std::vector<EnhancedInterfaceWrite> writes() const;
    void clearWrites();

private:
    Journal& journal_;
    std::map<desktop_calls::ProcessId, bool> values_;
};

}  // namespace zoral::sim
