// The engine's settings: each value follows its own setting while the follower lives, and keeps
// the value last followed once the follower is gone.

#include "engine/model/engine_settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/user_defaults.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "support/temporary_home.h"

namespace zoral::engine {
namespace {

using settings::ActionUserType;
using settings::ModifierFlags;
using settings::Defaults::Keys;
using settings::Defaults::writeValue;

class EngineSettingsTest : public ::testing::Test {
protected:
    EngineSettingsTest() {
        for (const auto* key : Keys::all())
            key->registerDefault();
    }

    zoral::testing::TemporaryHome home;
};

// A setting written away from its default, and what the engine's settings show of it.
struct SettingChange {
    const settings::Defaults::Keys* key;
    std::function<void()> change;
    std::function<bool(const EngineSettings&)> shows;
};

template <class Value>
SettingChange settingChange(const settings::Defaults::Key<Value>& key, Value changed,
                            std::function<bool(const EngineSettings&, const Value&)> shows) {
    return {&key, [&key, changed] { writeValue(key, changed); },
            [shows, changed](const EngineSettings& values) { return shows(values, changed); }};
}

template <class Value>
std::function<bool(const EngineSettings&, const Value&)> readsBack(Value (EngineSettings::*read)()
                                                                       const) {
    return [read](const EngineSettings& values, const Value& changed) {
        return (values.*read)() == changed;
    };
}

std::function<bool(const EngineSettings&, const ModifierFlags&)> roleBoundTo(Modifier role) {
    return [role](const EngineSettings& values, const ModifierFlags& changed) {
        return values.modifierRoleFlags()[static_cast<std::size_t>(role)] == changed;
    };
}

std::vector<SettingChange> followedSettingChanges() {
    using S = EngineSettings;
    return {
        settingChange<bool>(Keys::requireSuperMod(), true, readsBack(&S::requireSuperMod)),
        settingChange<bool>(Keys::tapMagicMouse(), false, readsBack(&S::tapMagicMouse)),
        settingChange<bool>(Keys::tapAndHold(), false, readsBack(&S::tapAndHold)),
        settingChange<ModifierFlags>(Keys::superModifier(), ModifierFlags::control,
                                     readsBack(&S::superModifier)),
        settingChange<ModifierFlags>(Keys::generalModifier(), ModifierFlags::option,
                                     roleBoundTo(Modifier::general)),
        settingChange<ModifierFlags>(Keys::secondaryModifier(), ModifierFlags::option,
                                     roleBoundTo(Modifier::secondary)),
        settingChange<ModifierFlags>(Keys::tertiaryModifier(), ModifierFlags::option,
                                     roleBoundTo(Modifier::tertiary)),
        settingChange<ModifierFlags>(Keys::screenModifier(), ModifierFlags::option,
                                     roleBoundTo(Modifier::screen)),
        settingChange<bool>(Keys::hotkeys(), true, readsBack(&S::hotkeys)),
        settingChange<bool>(Keys::activeTap(), false, readsBack(&S::activeTap)),
        settingChange<settings::MultitouchSensitivity>(
            Keys::scrollingSensitivity(), settings::MultitouchSensitivity::low,
            [](const S& values, const settings::MultitouchSensitivity&) {
                return values.sensitivity().scrollStartEvents == 8;
            }),
        settingChange<std::int64_t>(
            Keys::cancelTimeout(), 1500,
            [](const S& values, const std::int64_t&) { return values.cancelTimeout() == 1.5; }),
        settingChange<settings::HotkeysArrowLayout>(
            Keys::hotkeyArrow(), settings::HotkeysArrowLayout::wasd, readsBack(&S::hotkeyArrow)),
        settingChange<settings::HotkeysCenterLayout>(
            Keys::hotkeyUndo(), settings::HotkeysCenterLayout::letterQ, readsBack(&S::hotkeyUndo)),
        settingChange<std::set<std::string>>(Keys::blacklist(), {"org.example.editor"},
                                             [](const S& values, const std::set<std::string>&) {
                                                 return values.isBlacklisted("org.example.editor");
                                             }),
        settingChange<bool>(Keys::originAppMenu(), true, readsBack(&S::originAppMenu)),
        settingChange<bool>(Keys::originMissionControl(), false,
                            readsBack(&S::originMissionControl)),
        settingChange<std::int64_t>(Keys::numberOfZodiriz(), 7, readsBack(&S::numberOfZodiriz)),
        settingChange<settings::ActionUserTypeSet>(
            Keys::actions(), {ActionUserType::snapMax},
            [](const S& values, const settings::ActionUserTypeSet& set) {
                return values.actions() == set && !values.isEnabled(ActionUserType::windowClose);
            }),
        settingChange<bool>(Keys::hapticFeedback(), false, readsBack(&S::hapticFeedback)),
        settingChange<bool>(Keys::tooltipShow(), false, readsBack(&S::tooltipShow)),
        settingChange<bool>(Keys::tooltipLive(), false, readsBack(&S::tooltipLive)),
        settingChange<bool>(Keys::screensChainGesture(), false, readsBack(&S::screensChainGesture)),
        settingChange<bool>(Keys::screensMoveCursor(), false, readsBack(&S::screensMoveCursor)),
        settingChange<bool>(Keys::snappingMoveCursor(), true, readsBack(&S::snappingMoveCursor)),
        settingChange<bool>(Keys::snappingActivateWindow(), true,
                            readsBack(&S::snappingActivateWindow)),
        settingChange<settings::SnappingCenterAction>(Keys::snappingCenterAction(),
                                                      settings::SnappingCenterAction::unsnap,
                                                      readsBack(&S::snappingCenterAction)),
        settingChange<std::int64_t>(Keys::tooltipSize(), 9, readsBack(&S::tooltipSize)),
        settingChange<bool>(Keys::tooltipHideCursor(), false, readsBack(&S::tooltipHideCursor)),
        settingChange<double>(Keys::tooltipAnimationTime(), 0.4,
                              readsBack(&S::tooltipAnimationTime)),
        settingChange<std::int64_t>(Keys::gridOffset(), 12, readsBack(&S::gridOffset)),
        settingChange<bool>(Keys::gridOffsetEdges(), false, readsBack(&S::gridOffsetEdges)),
        settingChange<bool>(Keys::snappingDragUnsnap(), false, readsBack(&S::snappingDragUnsnap)),
        settingChange<bool>(Keys::snappingResizeAdjacent(), false,
                            readsBack(&S::snappingResizeAdjacent)),
    };
}

// A value wired to another setting, or not followed at all, shows here: a change of each setting
// shows in its own value and in no other.
TEST_F(EngineSettingsTest, EachValueFollowsItsOwnSetting) {
    const SettingsFollower follower;
    const EngineSettings& values = *follower.settings();
    const std::vector<SettingChange> table = followedSettingChanges();
    for (const SettingChange& changed : table)
        EXPECT_FALSE(changed.shows(values)) << changed.key->name() << " at its default";
    for (const SettingChange& changed : table) {
        SCOPED_TRACE(changed.key->name());
        changed.change();
        for (const SettingChange& other : table)
            EXPECT_EQ(other.shows(values), &other == &changed) << other.key->name();
        settings::Defaults::resetKeys({changed.key});
        EXPECT_FALSE(changed.shows(values)) << "back at its default";
    }
}

// A gesture that finishes after its engine went reads what the engine last followed; the follower
// left no observer behind to be told of later writes.
TEST_F(EngineSettingsTest, OnceTheFollowerIsGoneTheValuesLastFollowedStay) {
    std::shared_ptr<const EngineSettings> values;
    {
        const SettingsFollower follower;
        values = follower.settings();
        writeValue(Keys::tooltipShow(), false);
        ASSERT_FALSE(values->tooltipShow());
    }
    writeValue(Keys::tooltipShow(), true);
    writeValue(Keys::actions(), settings::ActionUserTypeSet{ActionUserType::snapMax});
    EXPECT_FALSE(values->tooltipShow());
    EXPECT_TRUE(values->isEnabled(ActionUserType::windowClose));
}

// The process's settings serve the parts that live with or without an engine: they follow every
// write, and their follower may go after the user defaults forgot its observers, as a test's end
// resets the user defaults before the process's state.
TEST_F(EngineSettingsTest, TheProcessSettingsFollowAndOutliveAResetOfTheUserDefaults) {
    const auto values = processEngineSettings();
    writeValue(Keys::gridOffset(), std::int64_t{12});
    writeValue(Keys::tooltipHideCursor(), false);
    EXPECT_EQ(values->gridOffset(), 12);
    EXPECT_FALSE(values->tooltipHideCursor());
    EXPECT_EQ(processEngineSettings(), values) << "one for the process";

    auto follower = std::make_unique<SettingsFollower>(SettingsFollower::Observers::left);
    platform::UserDefaults::resetForTesting();
    follower.reset();
}

}  // namespace
}  // namespace zoral::engine
