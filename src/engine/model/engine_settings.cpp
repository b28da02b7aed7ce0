#include "engine/model/engine_settings.h"

#include <utility>

#include "platform/enum_table.h"
#include "platform/process_state.h"
#include "settings/defaults.h"

namespace zoral::engine {

EngineSettings::EngineSettings(Passkey) {}

EngineSettings::RoleFlags EngineSettings::followedRoleFlags() {
    static_assert(platform::allCases<Modifier>().size() == std::tuple_size_v<RoleFlags>);
    return []<std::size_t... role>(std::index_sequence<role...>) {
        return RoleFlags{{{settingsKey(static_cast<Modifier>(role))}...}};
    }
    (std::make_index_sequence<std::tuple_size_v<RoleFlags>>());
}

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

SettingsFollower::SettingsFollower(Observers observers)
    : followed_(std::make_shared<EngineSettings>(EngineSettings::Passkey{})),
      settings_(followed_),
      leaving_(observers) {
    EngineSettings& values = *followed_;
#define ENGINE_SETTING(member, holder, key) follow(values.member##_);
#include "engine/model/engine_settings.def"
}

SettingsFollower::~SettingsFollower() {
    if (leaving_ == Observers::left)
        return;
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

namespace {

struct ProcessSettings {
    SettingsFollower follower{SettingsFollower::Observers::left};
};

}  // namespace

std::shared_ptr<const EngineSettings> processEngineSettings() {
    return platform::processPart<ProcessSettings>().follower.settings();
}

}  // namespace zoral::engine
