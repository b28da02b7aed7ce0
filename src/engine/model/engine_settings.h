#pragma once

// The settings the engine reads, kept decoded and handed to each of its parts: the event tap's
// callback and the input engines for every event, the core and the engines when they are made,
// where a gesture starts, the gesture, the resolution and the executor, the tooltips, the screens'
// grids and the observers of snapped windows. Each is named once, in engine_settings.def. A read
// through the settings store takes the defaults' lock, looks the key up along the search list and
// decodes the stored form (a JSON text for each modifier role); here it is one atomic load, or a
// look under a lock for the two sets. A part that takes a value when it is made reads it here then.
//
// A SettingsFollower makes them and keeps them in step with the store for as long as it lives:
// an observer of the user defaults reads a setting again whenever its effective value changes, on
// the writing thread before the write returns, so that the next read sees a change made anywhere
// (a preferences tab, a script, another thread) as a direct read would. Whoever makes the engine
// holds the follower (the engine's assembly, a test), the parts hold the settings: a part that
// outlives the follower (a gesture finishing its execution after its engine went) reads the values
// last followed, and no observer outlives its maker, so a reset of the user defaults, which
// forgets every observer, never finds one. The parts that serve the process with or without an
// engine read the process's settings (processEngineSettings), followed while its state lasts.
//
// Safe from any thread: a write may land on another thread while the main thread reads.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/model/modifier.h"
#include "engine/model/sensitivity.h"
#include "platform/key_value_observing.h"
#include "platform/thread_safety.h"
#include "platform/user_defaults.h"
#include "settings/action_user_type.h"
#include "settings/defaults_key.h"
#include "settings/defaults_keys.h"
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

    // Each setting of engine/model/engine_settings.def read as it is stored, by its name:
    // requireSuperMod(), hotkeys(), actions(), tooltipSize(), gridOffset(), ...
#define ENGINE_VALUE(name, type) \
    type name() const {          \
        return name##_.load();   \
    }
#define ENGINE_SET(name, type) ENGINE_VALUE(name, type)
#include "engine/model/engine_settings.def"

    // The others, read as the engine uses them.
    settings::ModifierFlags superModifier() const {
        return modifierFlags_[static_cast<std::size_t>(Modifier::super)].load();
    }
    ModifierRoleFlags modifierRoleFlags() const;
    // The roles the flags hold, with the roles bound as they are now.
    std::vector<Modifier> modifiersFromFlags(settings::ModifierFlags flags) const;
    SensitivityParameters sensitivity() const;
    double cancelTimeout() const;  // seconds
    // Whether "blacklist" holds the bundle identifier.
    bool isBlacklisted(const std::string& bundleIdentifier) const;
    // Whether "actions" enables the kind.
    bool isEnabled(settings::ActionUserType kind) const;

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

    // The flags of each modifier role, indexed by the role.
    using RoleFlags =
        std::array<Followed<settings::ModifierFlags>, std::tuple_size_v<ModifierRoleFlags>>;
    static RoleFlags followedRoleFlags();

#define ENGINE_SETTING(member, holder, key) holder member##_{key};
#include "engine/model/engine_settings.def"
};

// Makes the engine's settings and keeps them in step with the settings store while it lives; when
// it goes, its observers go with it and the settings keep the values last followed.
class SettingsFollower {
public:
    // What becomes of the observers when the follower goes. A follower that may outlive the user
    // defaults' own reset of their observers (the process's, which a test's end resets after the
    // user defaults) leaves them there: an observer of settings that are gone does nothing.
    enum class Observers { removed, left };

    // Reads every setting and follows it from now on.
    explicit SettingsFollower(Observers observers = Observers::removed);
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
    template <class Setting, std::size_t count>
    void follow(std::array<Setting, count>& settings) {
        for (Setting& setting : settings)
            follow(setting);
    }

    std::shared_ptr<EngineSettings> followed_;
    std::shared_ptr<const EngineSettings> settings_;
    // Made before any value is stored, removed in the destructor unless left.
    std::vector<Observer> observers_;
    Observers leaving_;
};

// The settings of the parts that serve the whole process rather than one engine, which live with
// or without an engine: the screens' grids, the observers of snapped windows and the tooltip
// controller. One follower made on first use keeps them for as long as the process's state lasts.
std::shared_ptr<const EngineSettings> processEngineSettings();

}  // namespace zoral::engine
