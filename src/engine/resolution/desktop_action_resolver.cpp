#include "engine/resolution/desktop_action_resolver.h"

#include <utility>

#include "engine/resolution/desktop_resolution_query.h"

namespace zoral::engine {

DesktopActionResolver::DesktopActionResolver(std::shared_ptr<const EngineSettings> settings)
    : DesktopActionResolver([settings = std::move(settings)](const Origin& origin) {
          return std::make_unique<DesktopResolutionQuery>(origin, *settings);
      }) {}

DesktopActionResolver::DesktopActionResolver(QueryFactory makeQuery)
    : makeQuery_(std::move(makeQuery)) {}

Resolution DesktopActionResolver::resolve(const Origin& origin, const GestureState& state) {
    const std::unique_ptr<ResolutionQuery> query = makeQuery_(origin);
    return resolveAction(state, *query);
}

}  // namespace zoral::engine
