#include "worlds/happenings.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/plist_object.h"
#include "platform/user_defaults.h"
#include "sim/displays.h"
#include "sim/event_taps.h"
#include "sim/spaces.h"
#include "sim/window_node.h"
#include "sim/world.h"
#include "sim/world_description.h"
#include "sim/world_format.h"
#include "worlds/step_codecs.h"

namespace zoral::worlds {

using platform::Json;
using sim::json_codec::fail;
using sim::json_codec::Place;

std::function<void(sim::World&)> happening(sim::World& world, const std::string& what,
                                           const Json& value, const Place& at) {
    if (what == "hang" || what == "unhang") {
        const platform::ProcessId pid = processOf(world, value, at).pid;
        const bool hung = what == "hang";
        return [pid, hung](sim::World& owner) {
            if (sim::Process* process = owner.process(pid))
                process->hung = hung;
        };
    }
    if (what == "quit") {
        // Gone at once, as a crash: its windows say nothing; the workspace announces the end.
        const platform::ProcessId pid = processOf(world, value, at).pid;
        return [pid](sim::World& owner) { owner.removeProcess(pid); };
    }
    if (what == "close") {
        const auto name = sim::json_codec::read<std::string>(value, at);
        const auto window = std::dynamic_pointer_cast<sim::WindowNode>(
            world.resolve(elementNamed(world, name, at)));
        if (!window)
            fail(at, "\"" + name + "\" is no window");
        return [weak = std::weak_ptr(window)](sim::World& owner) {
            if (const auto living = weak.lock())
                living->close(owner);
        };
    }
    if (what == "trusted") {
        const bool trusted = sim::json_codec::read<bool>(value, at);
        return [trusted](sim::World& owner) { owner.setTrusted(trusted); };
    }
    if (what == "removeDisplay") {
        const std::int64_t number = sim::json_codec::read<std::int64_t>(value, at);
        return [number](sim::World& owner) { sim::Displays::of(owner).removeDisplay(number); };
    }
    if (what == "addDisplay") {
        // Read as a world file's display, by the world files' own table.
        sim::DisplayDescription description;
        try {
            description =
                sim::parseWorldDescription(Json{{"displays", Json::array({value})}}).displays.at(0);
        } catch (const sim::json_codec::FormatError& error) {
            fail(at, error.what());
        }
        if (!description.spaces.empty() || description.currentSpace)
            fail(at, "a display added to a running world takes no spaces");
        const sim::Display display{.number = description.number,
                                   .uuid = description.uuid,
                                   .frame = description.frame,
                                   .menuBarHeight = description.menuBarHeight,
                                   .dock = description.dock};
        return [display](sim::World& owner) { sim::Displays::of(owner).addDisplay(display); };
    }
    if (what == "defaults") {
        // A setting of the program, as its preferences window writes it.
        const auto setting = sim::json_codec::read<DefaultsChange>(value, at);
        std::optional<platform::PlistObject> stored;
        const Json& raw = setting.value;
        // The parser keeps whole numbers from 0 up as unsigned ones.
        if (raw.is_boolean())
            stored = platform::PlistObject::boolean(raw.get<bool>());
        else if (raw.is_number_unsigned())
            stored = platform::PlistObject::integer(
                platform::PlistInteger::fromUnsigned(raw.get<std::uint64_t>()));
        else if (raw.is_number_integer())
            stored = platform::PlistObject::integer(raw.get<std::int64_t>());
        else if (raw.is_number_float() && std::isfinite(raw.get<double>()))
            stored = platform::PlistObject::real(raw.get<double>());
        else if (raw.is_string())
            stored = platform::PlistObject::string(raw.get<std::string>());
        else if (!raw.is_null())
            fail(at.key("value"), "a setting is true, false, a number, a string or null");
        return [key = setting.key, stored](sim::World&) {
            platform::UserDefaults::standard().setObject(stored, key);
        };
    }
    if (what == "overview") {
        // The user opens Mission Control or App Exposé, or closes what shows (null).
        enum class Shown { none, missionControl, appExpose };
        Shown shown = Shown::none;
        if (value == "missionControl")
            shown = Shown::missionControl;
        else if (value == "appExpose")
            shown = Shown::appExpose;
        else if (!value.is_null())
            fail(at, "expected \"missionControl\", \"appExpose\" or null");
        return [shown](sim::World& owner) {
            sim::Spaces& spaces = sim::Spaces::of(owner);
            if (shown == Shown::missionControl)
                spaces.showMissionControl(owner);
            else if (shown == Shown::appExpose)
                spaces.showAppExpose(owner);
            else
                spaces.hide(owner);
        };
    }
    if (what == "tapDisabled") {
        const auto reason = sim::json_codec::read<std::string>(value, at);
        if (reason != "timeout" && reason != "userInput")
            fail(at, "expected \"timeout\" or \"userInput\"");
        return [byTimeout = reason == "timeout"](sim::World& owner) {
            sim::EventTaps& taps = sim::EventTaps::of(owner);
            if (byTimeout)
                taps.disableByTimeout();
            else
                taps.disableByUserInput();
        };
    }
    fail(at,
         "unknown happening (expected hang, unhang, quit, close, trusted, removeDisplay, "
         "addDisplay, defaults, overview or tapDisabled)");
}

}  // namespace zoral::worlds
