#include "ui/toolkit/application_activation.h"

#include "desktop_calls/activation_policy.h"

namespace zoral::ui {

desktop_calls::ActivationPolicy Application::activationPolicy() {
    return desktop_calls::activationPolicy();
}

bool Application::setActivationPolicy(desktop_calls::ActivationPolicy policy) {
    return desktop_calls::setActivationPolicy(policy);
}

void Application::activateIgnoringOtherApps() {
    if (const auto self = desktop_calls::runningApplicationWithProcessIdentifier(
            desktop_calls::currentProcessIdentifier())) {
        (void)desktop_calls::activate(*self, desktop_calls::activateIgnoringOtherApps);
    }
}

}  // namespace zoral::ui
