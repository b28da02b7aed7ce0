#include "engine/model/engine_settings.h"

#include <utility>

#include "settings/defaults.h"
#include "settings/defaults_keys.h"

namespace zoral::engine {

using settings::Defaults::Keys;

EngineSettings::EngineSettings(Passkey)
    : requireSuperMod_(Keys::requireSuperMod()),
      tapMagicMouse_(Keys::tapMagicMouse()),
      tapAndHold_(Keys::tapAndHold()),
      modifierFlags_{{{settingsKey(Modifier::super)},
                      {settingsKey(Modifier::general)},
                      {settingsKey(Modifier::secondary)},
                      {settingsKey(Modifier::tertiary)},
                      {settingsKey(Modifier::screen)}}},
      hotkeys_(Keys::hotkeys()),
      activeTap_(Keys::activeTap()),
      sensitivity_(Keys::scrollingSensitivity()),
      cancelTimeout_(Keys::cancelTimeout()),
      hotkeyArrow_(Keys::hotkeyArrow()),
      hotkeyUndo_(Keys::hotkeyUndo()),
      blacklist_(Keys::blacklist()),
      originAppMenu_(Keys::originAppMenu()),
      originMissionControl_(Keys::originMissionControl()),
      numberOfZodiriz_(Keys::numberOfZodiriz()),
      actions_(Keys::actions()),
      hapticFeedback_(Keys::hapticFeedback()),
      tooltipShow_(Keys::tooltipShow()),
      tooltipLive_(Keys::tooltipLive()),
      screensChainGesture_(Keys::screensChainGesture()),
      screensMoveCursor_(Keys::screensMoveCursor()),
      snappingMoveCursor_(Keys::snappingMoveCursor()),
      snappingActivateWindow_(Keys::snappingActivateWindow()),
      snappingCenterAction_(Keys::snappingCenterAction()) {}

template <class Setting>
void EngineSettings::refresh(Setting& setting) {
    const platform::MutexLock lock(refreshMutex_);
    setting.store(settings::Defaults::readValue(setting.key));
}

ModifierRoleFlags EngineSettings::modifierRoleFlags() const {
    ModifierRoleFlags flags;
    for (std::size_t role = 0; role < flags.size(); ++role)
        flags[role] = modifierFlags_[role].load();
    return flags;
}

std::vector<Modifier> EngineSettings::modifiersFromFlags(settings::ModifierFlags flags) const {
    return engine::modifiersFromFlags(flags, modifierRoleFlags());
}

SensitivityParameters EngineSettings::sensitivity() const {
    return sensitivityParameters(sensitivity_.load());
}

double EngineSettings::cancelTimeout() const {
    return static_cast<double>(cancelTimeout_.load()) / 1000;
}

bool EngineSettings::isBlacklisted(const std::string& bundleIdentifier) const {
    return blacklist_.contains(bundleIdentifier);
}

bool EngineSettings::isEnabled(settings::ActionUserType kind) const {
    return actions_.contains(kind);
}

SettingsFollower::SettingsFollower()
    : followed_(std::make_shared<EngineSettings>(EngineSettings::Passkey{})), settings_(followed_) {
    EngineSettings& values = *followed_;
    follow(values.requireSuperMod_);
    follow(values.tapMagicMouse_);
    follow(values.tapAndHold_);
    for (auto& flags : values.modifierFlags_)
        follow(flags);
    follow(values.hotkeys_);
    follow(values.activeTap_);
    follow(values.sensitivity_);
    follow(values.cancelTimeout_);
    follow(values.hotkeyArrow_);
    follow(values.hotkeyUndo_);
    follow(values.blacklist_);
    follow(values.originAppMenu_);
    follow(values.originMissionControl_);
    follow(values.numberOfZodiriz_);
    follow(values.actions_);
    follow(values.hapticFeedback_);
    follow(values.tooltipShow_);
    follow(values.tooltipLive_);
    follow(values.screensChainGesture_);
    follow(values.screensMoveCursor_);
    follow(values.snappingMoveCursor_);
    follow(values.snappingActivateWindow_);
    follow(values.snappingCenterAction_);
}

SettingsFollower::~SettingsFollower() {
    for (const Observer& observer : observers_)
        observer.suite->removeObserver(observer.token);
}

template <class Setting>
void SettingsFollower::follow(Setting& setting) {
    const auto& suite = setting.key.suite();
    // The user defaults' own observers, not an observation of settings: a change made without
    // notifying those must still reach the engine. An observer that runs on another thread while
    // the follower goes finds the settings still there or gone.
    const auto token =
        suite->addObserver(setting.key.name(), platform::KeyValueObservingOptions::none,
                           [weak = std::weak_ptr<EngineSettings>(followed_),
                            &setting](const platform::KeyValueChange&) {
                               if (const auto values = weak.lock())
                                   values->refresh(setting);
                           });
    observers_.push_back({suite, token});
    // After the observer is there, so that no change falls between the read and the observer.
    followed_->refresh(setting);
}

}  // namespace zoral::engine
