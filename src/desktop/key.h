#pragma once

// The keys the program presses and recognises, each with its virtual key code as raw value.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>

#include "desktop_calls/events.h"
#include "desktop_calls/key_codes.h"
#include "platform/enum_table.h"

namespace zoral::desktop {

// return_ and delete_ carry an underscore, being keywords; their names stay "return" and
// "delete".
enum class Key : std::uint8_t {
    return_,
    enter,
    escape,
    tab,
    delete_,
    fwdDelete,
    command,
    shift,
    option,
    control,
    function,
    arrowUp,
    arrowDown,
    arrowLeft,
    arrowRight,
    home,
    end,
    pageUp,
    pageDown,
    letterA,
    letterE,
    letterD,
    letterH,
    letterI,
    letterJ,
    letterK,
    letterL,
    letterN,
    letterM,
    letterO,
    letterQ,
    letterS,
    letterW,
    letterX,
    letterComma,
};

}  // namespace zoral::desktop

namespace zoral::platform {

template <>
struct EnumTable<desktop::Key> {
    using enum desktop::Key;
    using Code = desktop_calls::CGKeyCode;
    static constexpr std::array<RawCase<desktop::Key, Code>, 35> cases{{
        {return_, "return", desktop_calls::virtualKey::return_},
        {enter, "enter", desktop_calls::virtualKey::keypadEnter},
        {escape, "escape", desktop_calls::virtualKey::escape},
        {tab, "tab", desktop_calls::virtualKey::tab},
        {delete_, "delete", desktop_calls::virtualKey::delete_},
        {fwdDelete, "fwdDelete", desktop_calls::virtualKey::forwardDelete},
        {command, "command", desktop_calls::virtualKey::command},
        {shift, "shift", desktop_calls::virtualKey::shift},
        {option, "option", desktop_calls::virtualKey::option},
        {control, "control", desktop_calls::virtualKey::control},
        {function, "function", desktop_calls::virtualKey::function},
        {arrowUp, "arrowUp", desktop_calls::virtualKey::upArrow},
        {arrowDown, "arrowDown", desktop_calls::virtualKey::downArrow},
        {arrowLeft, "arrowLeft", desktop_calls::virtualKey::leftArrow},
        {arrowRight, "arrowRight", desktop_calls::virtualKey::rightArrow},
        {home, "home", desktop_calls::virtualKey::home},
        {end, "end", desktop_calls::virtualKey::end},
        {pageUp, "pageUp", desktop_calls::virtualKey::pageUp},
        {pageDown, "pageDown", desktop_calls::virtualKey::pageDown},
        {letterA, "letterA", desktop_calls::virtualKey::ansiA},
        {letterE, "letterE", desktop_calls::virtualKey::ansiE},
        {letterD, "letterD", desktop_calls::virtualKey::ansiD},
        {letterH, "letterH", desktop_calls::virtualKey::ansiH},
        {letterI, "letterI", desktop_calls::virtualKey::ansiI},
        {letterJ, "letterJ", desktop_calls::virtualKey::ansiJ},
        {letterK, "letterK", desktop_calls::virtualKey::ansiK},
        {letterL, "letterL", desktop_calls::virtualKey::ansiL},
        {letterN, "letterN", desktop_calls::virtualKey::ansiN},
        {letterM, "letterM", desktop_calls::virtualKey::ansiM},
        {letterO, "letterO", desktop_calls::virtualKey::ansiO},
        {letterQ, "letterQ", desktop_calls::virtualKey::ansiQ},
        {letterS, "letterS", desktop_calls::virtualKey::ansiS},
        {letterW, "letterW", desktop_calls::virtualKey::ansiW},
        {letterX, "letterX", desktop_calls::virtualKey::ansiX},
        {letterComma, "letterComma", desktop_calls::virtualKey::ansiComma},
    }};
};

static_assert(tableFollowsDeclarationOrder<desktop::Key>());

}  // namespace zoral::platform

namespace zoral::desktop {

// The key's virtual key code.
constexpr desktop_calls::CGKeyCode keyCode(Key key) {
    return platform::rawValue(key);
}

// The one key with this code; none for a code that no key has (116 is pageUp, not arrowUp).
constexpr std::optional<Key> keyFromCode(desktop_calls::CGKeyCode code) {
    return platform::fromRawValue<Key>(code);
}

// The codes that count as the key when keys are recognised: the arrows also take the page and
// home/end codes that the keyboard sends with Fn held, return takes enter and delete takes forward
// delete; every other key only its own code.
std::set<desktop_calls::CGKeyCode> keyCodes(Key key);

inline std::ostream& operator<<(std::ostream& stream, Key key) {
    return stream << platform::caseName(key);
}

}  // namespace zoral::desktop
