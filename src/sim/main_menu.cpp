#include "sim/main_menu.h"

#include <utility>

#include "platform/dispatch.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

MainMenu& MainMenu::of(World& world) {
    return world.component<MainMenu>();
}

bool MainMenu::isShown() const {
    const desktop_calls::ProcessId program = world_.programPid();
    return menu && workspace(world_).frontmost() == program &&
           workspace(world_).infoOf(program).activationPolicy ==
               desktop_calls::ActivationPolicy::regular;
}

bool MainMenu::choose(const std::vector<std::string>& titles) {
    if (!isShown() || titles.empty())
        return false;
    const desktop_calls::Menu* shown = menu.get();
    std::shared_ptr<desktop_calls::MenuItem> chosen;
    for (const std::string& title : titles) {
        if (shown == nullptr)
            return false;
        chosen = nullptr;
        for (const auto& item : shown->visibleItems()) {
            if (!item->isSeparatorItem() && item->displayedTitle().string() == title) {
                chosen = item;
                break;
            }
        }
        if (!chosen)
            return false;
        shown = chosen->submenu.get();
    }
    if (!chosen || !chosen->enabled || !chosen->action || chosen->submenu)
        return false;
    platform::DispatchQueue::main().async([chosen] { chosen->action(*chosen); });
    return true;
}

}  // namespace zoral::sim

namespace zoral::desktop_calls {

std::shared_ptr<Menu> mainMenu() {
    return sim::MainMenu::of(sim::World::current()).menu;
}

void setMainMenu(std::shared_ptr<Menu> menu) {
    sim::MainMenu::of(sim::World::current()).menu = std::move(menu);
}

}  // namespace zoral::desktop_calls
