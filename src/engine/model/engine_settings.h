#pragma once

// The settings the engine reads, kept decoded and handed to each of its parts: the event tap's
// callback and the input engines for every event, the core and the engines when they are made,
// where a gesture starts, the gesture, the resolution and the executor. A read through the
// settings store takes the defaults' lock, looks the key up along the search list and decodes the
// stored form (a JSON text for each modifier role); here it is one atomic load, or a look under a
// lock for the two sets. A part that takes a value when it is made reads it here then.
//
// A SettingsFollower makes them and keeps them in step with the store for as long as it lives:
// an observer of the user defaults reads a setting again whenever its effective value changes, on
// the writing thread before the write returns, so that the next read sees a change made anywhere
// (a preferences tab, a script, another thread) as a direct read would. Whoever makes the engine
// holds the follower (the engine's assembly, a test), the parts hold the settings: a part that
// outlives the follower (a gesture finishing its execution after its engine went) reads the values
// last followed, and no observer outlives its maker, so a reset of the user defaults, which
// forgets every observer, never finds one.
//
// Safe from any thread: a write may land on another thread while the main thread reads.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/model/modifier.h"
#include "engine/model/sensitivity.h"
#include "platform/key_value_observing.h"
#include "platform/thread_safety.h"
#include "platform/user_defaults.h"
#include "settings/action_user_type.h"
#include "settings/defaults_key.h"
#include "settings/hotkeys_arrow_layout.h"
#include "settings/hotkeys_center_layout.h"
#include "settings/modifier_flags.h"
#include "settings/multitouch_sensitivity.h"
#include "settings/snapping_center_action.h"

namespace zoral::engine {

class EngineSettings {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Made by a SettingsFollower, which fills them.
    explicit EngineSettings(Passkey);
    EngineSettings(const EngineSettings&) = delete;
    EngineSettings& operator=(const EngineSettings&) = delete;

    // --- The tap's callback and the input engines, for every event
    bool requireSuperMod() const { return requireSuperMod_.load(); }
    bool tapMagicMouse() const { return tapMagicMouse_.load(); }
    bool tapAndHold() const { return tapAndHold_.load(); }
    settings::ModifierFlags superModifier() const {
        return modifierFlags_[static_cast<std::size_t>(Modifier::super)].load();
    }
    ModifierRoleFlags modifierRoleFlags() const;
    // The roles the flags hold, with the roles bound as they are now.
    std::vector<Modifier> modifiersFromFlags(settings::ModifierFlags flags) const;

    // --- The core and the input engines, when they are made
    bool hotkeys() const { return hotkeys_.load(); }
    bool activeTap() const { return activeTap_.load(); }
    SensitivityParameters sensitivity() const;
    double cancelTimeout() const;  // seconds
    settings::HotkeysArrowLayout hotkeyArrow() const { return hotkeyArrow_.load(); }
    settings::HotkeysCenterLayout hotkeyUndo() const { return hotkeyUndo_.load(); }

    // --- Where a gesture starts, and the gesture
    // Whether "blacklist" holds the bundle identifier.
    bool isBlacklisted(const std::string& bundleIdentifier) const;
    bool originAppMenu() const { return originAppMenu_.load(); }
    bool originMissionControl() const { return originMissionControl_.load(); }
    std::int64_t numberOfZodiriz() const { return numberOfZodiriz_.load(); }
    // Whether "actions" enables the kind; all of them as they are now.
    bool isEnabled(settings::ActionUserType kind) const;
    settings::ActionUserTypeSet actions() const { return actions_.load(); }
    bool hapticFeedback() const { return hapticFeedback_.load(); }
    bool tooltipShow() const { return tooltipShow_.load(); }
    bool tooltipLive() const { return tooltipLive_.load(); }

    // --- The resolution and the executor
    bool screensChainGesture() const { return screensChainGesture_.load(); }
    bool screensMoveCursor() const { return screensMoveCursor_.load(); }
    bool snappingMoveCursor() const { return snappingMoveCursor_.load(); }
    bool snappingActivateWindow() const { return snappingActivateWindow_.load(); }
    settings::SnappingCenterAction snappingCenterAction() const {
        return snappingCenterAction_.load();
    }

private:
    friend class SettingsFollower;

    template <class Value>
    struct Followed {
        Followed(const settings::Defaults::Key<Value>& followedKey) : key(followedKey) {}

        Value load() const { return value.load(std::memory_order_acquire); }
        void store(Value next) { value.store(next, std::memory_order_release); }

        const settings::Defaults::Key<Value>& key;
        std::atomic<Value> value{};
        static_assert(std::atomic<Value>::is_always_lock_free);
    };

    // A set, which no atomic holds: looked into under a lock of its own.
    template <class Value>
    struct FollowedSet {
        FollowedSet(const settings::Defaults::Key<Value>& followedKey) : key(followedKey) {}

        Value load() const {
            const platform::MutexLock lock(mutex);
            return value;
        }
        bool contains(const typename Value::value_type& item) const {
            const platform::MutexLock lock(mutex);
            return value.contains(item);
        }
        void store(Value next) {
            const platform::MutexLock lock(mutex);
            value = std::move(next);
        }

        const settings::Defaults::Key<Value>& key;
        mutable platform::Mutex mutex;
        Value value ZORAL_GUARDED_BY(mutex);
    };

    // Reads the setting from the store. One at a time: each reads the store after the write that
    // called it, so the last one to store a value stores the latest, whatever order the observers
    // of two writes on two threads run in.
    template <class Setting>
    void refresh(Setting& setting);

    platform::Mutex refreshMutex_;

    Followed<bool> requireSuperMod_;
    Followed<bool> tapMagicMouse_;
    Followed<bool> tapAndHold_;
    // Indexed by the role.
    std::array<Followed<settings::ModifierFlags>, 5> modifierFlags_;
    Followed<bool> hotkeys_;
    Followed<bool> activeTap_;
    Followed<settings::MultitouchSensitivity> sensitivity_;
    Followed<std::int64_t> cancelTimeout_;  // milliseconds
    Followed<settings::HotkeysArrowLayout> hotkeyArrow_;
    Followed<settings::HotkeysCenterLayout> hotkeyUndo_;
    FollowedSet<std::set<std::string>> blacklist_;
    Followed<bool> originAppMenu_;
    Followed<bool> originMissionControl_;
    Followed<std::int64_t> numberOfZodiriz_;
    FollowedSet<settings::ActionUserTypeSet> actions_;
    Followed<bool> hapticFeedback_;
    Followed<bool> tooltipShow_;
    Followed<bool> tooltipLive_;
    Followed<bool> screensChainGesture_;
    Followed<bool> screensMoveCursor_;
    Followed<bool> snappingMoveCursor_;
    Followed<bool> snappingActivateWindow_;
    Followed<settings::SnappingCenterAction> snappingCenterAction_;
};

// Makes the engine's settings and keeps them in step with the settings store while it lives; when
// it goes, its observers go with it and the settings keep the values last followed.
class SettingsFollower {
public:
    // Reads every setting and follows it from now on.
    SettingsFollower();
    ~SettingsFollower();
    SettingsFollower(const SettingsFollower&) = delete;
    SettingsFollower& operator=(const SettingsFollower&) = delete;

    const std::shared_ptr<const EngineSettings>& settings() const { return settings_; }

private:
    struct Observer {
        std::shared_ptr<platform::UserDefaults> suite;
        platform::KeyValueObserverToken token;
    };

    template <class Setting>
    void follow(Setting& setting);

    std::shared_ptr<EngineSettings> followed_;
    std::shared_ptr<const EngineSettings> settings_;
    // Made before any value is stored, removed in the destructor.
    std::vector<Observer> observers_;
};

}  // namespace zoral::engine
