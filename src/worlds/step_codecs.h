#pragma once

// What the steps of a script read from their arguments: the shapes of the steps' objects with the
// tables that read them as world files are read, and the things of the world that an argument
// names (an element, a process), refused with their place when there is no such thing.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "desktop_calls/accessibility.h"
#include "platform/geometry.h"
#include "platform/json.h"
#include "sim/json_codec.h"
#include "sim/world_description.h"
#include "sim/world_format.h"

namespace zoral::sim {
class World;
struct Process;
}  // namespace zoral::sim

namespace zoral::worlds {

struct AttributeStep {
    std::string element;
    std::string attribute;
};

struct SetStep {
    std::string element;
    std::string attribute;
    sim::AttributeValue value;
};

struct ActionStep {
    std::string element;
    std::string action;
};

enum class Modifier { shift, control, option, command, fn };
enum class Edge { left, right, top, bottom };

// The user's hands taking a window by its title bar (or by edges, for a resize) and moving it.
struct DragStep {
    std::string window;
    platform::CGPoint by;
    std::int64_t moves = 1;
    std::vector<Modifier> modifiers;
    std::vector<Edge> edges;
};

// What the program asked of the system that leaves no other trace, one line an entry, with its
// virtual time; "clear" forgets it afterwards.
struct JournalStep {
    bool clear = false;
};

// A setting of the program's own domain, and its new value (null removes it).
struct DefaultsChange {
    std::string key;
    platform::Json value;
};

enum class Button { left, right };
enum class Appearance { light, dark };

// The user's hands on one of the program's status items, by its place among them (0 the oldest).
struct StatusItemStep {
    std::int64_t item = 0;
    Button button = Button::left;
};

// A display the user plugs in.
struct PlugDisplayStep {
    std::int64_t number = 0;
    std::string uuid;
    platform::CGRect frame;
    double menuBarHeight = 0;
};

// A shortcut the user records for one of the program's named shortcuts.
struct RecordShortcutStep {
    std::string name;
    std::int64_t keyCode = 0;
    std::vector<Modifier> modifiers;
};

}  // namespace zoral::worlds

namespace zoral::sim::json_codec {

template <>
struct FieldTable<worlds::AttributeStep> {
    using S = worlds::AttributeStep;
    static constexpr auto fields = std::tuple{
        field("element", &S::element).required(),
        field("attribute", &S::attribute).required(),
    };
};

template <>
struct FieldTable<worlds::SetStep> {
    using S = worlds::SetStep;
    static constexpr auto fields = std::tuple{
        field("element", &S::element).required(),
        field("attribute", &S::attribute).required(),
        field("value", &S::value).required(),
    };
};

template <>
struct FieldTable<worlds::PlugDisplayStep> {
    using S = worlds::PlugDisplayStep;
    static constexpr auto fields = std::tuple{
        field("number", &S::number).required(),
        field("uuid", &S::uuid).required(),
        field("frame", &S::frame).required().checked(displayFrameFault),
        field("menuBarHeight", &S::menuBarHeight),
    };
};

template <>
struct FieldTable<worlds::RecordShortcutStep> {
    using S = worlds::RecordShortcutStep;
    static constexpr auto fields = std::tuple{
        field("name", &S::name).required(),
        field("keyCode", &S::keyCode).required(),
        field("modifiers", &S::modifiers),
    };
};

template <>
struct NameTable<worlds::Modifier> {
    using enum worlds::Modifier;
    static constexpr std::array<std::pair<worlds::Modifier, std::string_view>, 5> names{{
        {shift, "shift"},
        {control, "control"},
        {option, "option"},
        {command, "command"},
        {fn, "fn"},
    }};
};

template <>
struct NameTable<worlds::Appearance> {
    using enum worlds::Appearance;
    static constexpr std::array<std::pair<worlds::Appearance, std::string_view>, 2> names{{
        {light, "light"},
        {dark, "dark"},
    }};
};

template <>
struct NameTable<worlds::Edge> {
    using enum worlds::Edge;
    static constexpr std::array<std::pair<worlds::Edge, std::string_view>, 4> names{{
        {left, "left"},
        {right, "right"},
        {top, "top"},
        {bottom, "bottom"},
    }};
};

inline std::string moveCount(const std::int64_t& moves) {
    return moves < 1 || moves > 1000 ? "takes from 1 to 1000 moves" : "";
}

template <>
struct FieldTable<worlds::DragStep> {
    using S = worlds::DragStep;
    static constexpr auto fields = std::tuple{
        field("window", &S::window).required(),
        field("by", &S::by).required(),
        field("moves", &S::moves).checked(moveCount),
        field("modifiers", &S::modifiers),
        field("edges", &S::edges),
    };
};

template <>
struct Codec<platform::Json> {
    static platform::Json read(const Json& json, const Place&) { return json; }
    static Json write(const platform::Json& value) { return value; }
};

template <>
struct FieldTable<worlds::DefaultsChange> {
    using S = worlds::DefaultsChange;
    static constexpr auto fields = std::tuple{
        field("key", &S::key).required(),
        field("value", &S::value).required(),
    };
};

template <>
struct NameTable<worlds::Button> {
    using enum worlds::Button;
    static constexpr std::array<std::pair<worlds::Button, std::string_view>, 2> names{{
        {left, "left"},
        {right, "right"},
    }};
};

inline std::string itemPlace(const std::int64_t& item) {
    return item < 0 ? "is a place from 0" : "";
}

template <>
struct FieldTable<worlds::StatusItemStep> {
    using S = worlds::StatusItemStep;
    static constexpr auto fields = std::tuple{
        field("item", &S::item).checked(itemPlace),
        field("button", &S::button),
    };
};

template <>
struct FieldTable<worlds::JournalStep> {
    static constexpr auto fields = std::tuple{field("clear", &worlds::JournalStep::clear)};
};

template <>
struct FieldTable<worlds::ActionStep> {
    using S = worlds::ActionStep;
    static constexpr auto fields = std::tuple{
        field("element", &S::element).required(),
        field("action", &S::action).required(),
    };
};

}  // namespace zoral::sim::json_codec

namespace zoral::worlds {

// The element the name names; refused at the step's "element" when none has it.
desktop_calls::ax::Element elementNamed(sim::World& world, const std::string& name,
                                        const sim::json_codec::Place& at);
// The running process whose pid the argument gives; refused at it when none runs with it.
sim::Process& processOf(sim::World& world, const platform::Json& arguments,
                        const sim::json_codec::Place& at);

}  // namespace zoral::worlds
