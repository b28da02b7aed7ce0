#pragma once

// The accessibility interface's result codes, raised as a typed error. Any 32-bit code can be
// carried, including codes the table does not name: those describe themselves as
// "AXError.UnknownDefault".

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "desktop_calls/accessibility.h"
#include "platform/error.h"

namespace zoral::desktop {

// The codes are the platform's own; this names the type as the program raises it.
using AXErrorCode = desktop_calls::ax::Error;

// Every named code with the name its description carries.
inline constexpr std::array<std::pair<AXErrorCode, std::string_view>, 16> axErrorNames{{
    {desktop_calls::ax::success, "Success"},
    {desktop_calls::ax::failure, "Failure"},
    {desktop_calls::ax::illegalArgument, "IllegalArgument"},
    {desktop_calls::ax::invalidUIElement, "InvalidUIElement"},
    {desktop_calls::ax::invalidUIElementObserver, "InvalidUIElementObserver"},
    {desktop_calls::ax::cannotComplete, "CannotComplete"},
    {desktop_calls::ax::attributeUnsupported, "AttributeUnsupported"},
    {desktop_calls::ax::actionUnsupported, "ActionUnsupported"},
    {desktop_calls::ax::notificationUnsupported, "NotificationUnsupported"},
    {desktop_calls::ax::notImplemented, "NotImplemented"},
    {desktop_calls::ax::notificationAlreadyRegistered, "NotificationAlreadyRegistered"},
    {desktop_calls::ax::notificationNotRegistered, "NotificationNotRegistered"},
    {desktop_calls::ax::apiDisabled, "APIDisabled"},
    {desktop_calls::ax::noValue, "NoValue"},
    {desktop_calls::ax::parameterizedAttributeUnsupported, "ParameterizedAttributeUnsupported"},
    {desktop_calls::ax::notEnoughPrecision, "NotEnoughPrecision"},
}};

// The name of a code; "UnknownDefault" for a code the table does not hold.
constexpr std::string_view axErrorName(std::int32_t code) {
    for (const auto& [known, name] : axErrorNames) {
        if (static_cast<std::int32_t>(known) == code)
            return name;
    }
    return "UnknownDefault";
}

class AXError : public platform::Error {
public:
    static constexpr std::string_view errorDomain = "ApplicationServices.AXError";

    explicit AXError(std::int32_t code);
    explicit AXError(AXErrorCode code) : AXError(static_cast<std::int32_t>(code)) {}

    std::int32_t axCode() const { return code_; }
    // The code as a case; a code the table does not name converts to a value of no case.
    AXErrorCode errorCode() const { return static_cast<AXErrorCode>(code_); }

    // Throws the code as an AXError.
    [[noreturn]] static void raise(std::int32_t code);
    [[noreturn]] static void raise(AXErrorCode code) { raise(static_cast<std::int32_t>(code)); }

private:
    std::int32_t code_;
};

}  // namespace zoral::desktop
