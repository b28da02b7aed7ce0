#include "worlds/happenings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

namespace {

using Happening = std::function<void(sim::World&)>;

Happening hangOrUnhang(sim::World& world, const Json& value, const Place& at, bool hung) {
    const desktop_calls::ProcessId pid = processOf(world, value, at).pid;
    return [pid, hung](sim::World& owner) {
        if (sim::Process* process = owner.process(pid))
            process->hung = hung;
    };
}

Happening hangHappening(sim::World& world, const Json& value, const Place& at) {
    return hangOrUnhang(world, value, at, true);
}

Happening unhangHappening(sim::World& world, const Json& value, const Place& at) {
    return hangOrUnhang(world, value, at, false);
}

Happening quitHappening(sim::World& world, const Json& value, const Place& at) {
    // Gone at once, as a crash: its windows say nothing; the workspace announces the end.
    const desktop_calls::ProcessId pid = processOf(world, value, at).pid;
    return [pid](sim::World& owner) { owner.removeProcess(pid); };
}

Happening closeHappening(sim::World& world, const Json& value, const Place& at) {
    const auto name = sim::json_codec::read<std::string>(value, at);
    const auto window =
        std::dynamic_pointer_cast<sim::WindowNode>(world.resolve(elementNamed(world, name, at)));
    if (!window)
        fail(at, "\"" + name + "\" is no window");
    return [weak = std::weak_ptr(window)](sim::World&) {
        if (const auto living = weak.lock())
            living->close();
    };
}

Happening trustedHappening(sim::World&, const Json& value, const Place& at) {
    const bool trusted = sim::json_codec::read<bool>(value, at);
    return [trusted](sim::World& owner) { owner.setTrusted(trusted); };
}

Happening removeDisplayHappening(sim::World&, const Json& value, const Place& at) {
    const std::int64_t number = sim::json_codec::read<std::int64_t>(value, at);
    return [number](sim::World& owner) { sim::Displays::of(owner).removeDisplay(number); };
}

Happening addDisplayHappening(sim::World&, const Json& value, const Place& at) {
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

// A setting's value as the store keeps it; none for null, which removes the setting.
std::optional<platform::PlistObject> storedSetting(const Json& raw, const Place& at) {
    // The parser keeps whole numbers from 0 up as unsigned ones.
    if (raw.is_boolean())
        return platform::PlistObject::boolean(raw.get<bool>());
    if (raw.is_number_unsigned())
        return platform::PlistObject::integer(
            platform::PlistInteger::fromUnsigned(raw.get<std::uint64_t>()));
    if (raw.is_number_integer())
        return platform::PlistObject::integer(raw.get<std::int64_t>());
    if (raw.is_number_float() && std::isfinite(raw.get<double>()))
        return platform::PlistObject::real(raw.get<double>());
    if (raw.is_string())
        return platform::PlistObject::string(raw.get<std::string>());
    if (!raw.is_null())
        fail(at, "a setting is true, false, a number, a string or null");
    return std::nullopt;
}

Happening defaultsHappening(sim::World&, const Json& value, const Place& at) {
    // A setting of the program, as its preferences window writes it.
    const auto setting = sim::json_codec::read<DefaultsChange>(value, at);
    const std::optional<platform::PlistObject> stored =
        storedSetting(setting.value, at.key("value"));
    return [key = setting.key, stored](sim::World&) {
        platform::UserDefaults::standard().setObject(stored, key);
    };
}

Happening overviewHappening(sim::World&, const Json& value, const Place& at) {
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
            spaces.showMissionControl();
        else if (shown == Shown::appExpose)
            spaces.showAppExpose();
        else
            spaces.hide();
    };
}

Happening tapDisabledHappening(sim::World&, const Json& value, const Place& at) {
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

using HappeningReader = Happening (*)(sim::World&, const Json&, const Place&);

constexpr std::array<std::pair<std::string_view, HappeningReader>, 10> happenings{{
    {"hang", hangHappening},
    {"unhang", unhangHappening},
    {"quit", quitHappening},
    {"close", closeHappening},
    {"trusted", trustedHappening},
    {"removeDisplay", removeDisplayHappening},
    {"addDisplay", addDisplayHappening},
    {"defaults", defaultsHappening},
    {"overview", overviewHappening},
    {"tapDisabled", tapDisabledHappening},
}};

}  // namespace

std::function<void(sim::World&)> happening(sim::World& world, const std::string& what,
                                           const Json& value, const Place& at) {
    for (const auto& [name, reader] : happenings) {
        if (name == what)
            return reader(world, value, at);
    }
    std::array<std::string_view, happenings.size()> names;
    std::transform(happenings.begin(), happenings.end(), names.begin(),
                   [](const auto& entry) { return entry.first; });
    fail(at, "unknown happening (expected " +
                 sim::json_codec::joinedNames(names.data(), names.size()) + ")");
}

}  // namespace zoral::worlds
