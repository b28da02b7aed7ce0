#include "sim/space_layout.h"

#include <algorithm>

namespace zoral::sim {

DisplaySpaces* SpaceLayout::find(const std::string& identifier) {
    const auto found = std::ranges::find(displays_, identifier, &DisplaySpaces::identifier);
    return found != displays_.end() ? &*found : nullptr;
}

const DisplaySpaces* SpaceLayout::find(const std::string& identifier) const {
    const auto found = std::ranges::find(displays_, identifier, &DisplaySpaces::identifier);
    return found != displays_.end() ? &*found : nullptr;
}

bool SpaceLayout::isShown(std::int64_t spaceId) const {
    for (const auto& display : displays_) {
        for (const auto& space : display.spaces) {
            if (space.id == spaceId)
                return display.current == spaceId;
        }
    }
    return true;
}

}  // namespace zoral::sim
