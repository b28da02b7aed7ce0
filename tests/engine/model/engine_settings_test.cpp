// The engine's settings: each value follows its own setting while the follower lives, and keeps
// the value last followed once the follower is gone.

#include "engine/model/engine_settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
struct Row {
    const settings::Defaults::Keys* key;
    std::function<void()> change;
    std::function<bool(const EngineSettings&)> shows;
};

template <class Value>
Row row(const settings::Defaults::Key<Value>& key, Value changed,
        std::function<bool(const EngineSettings&, const Value&)> shows) {
    return {&key, [&key, changed] { writeValue(key, changed); },
            [shows, changed](const EngineSettings& values) { return shows(values, changed); }};
}

template <class Value>
std::function<bool(const EngineSettings&, const Value&)> is(Value (EngineSettings::*read)() const) {
    return [read](const EngineSettings& values, const Value& changed) {
        return (values.*read)() == changed;
    };
}

std::function<bool(const EngineSettings&, const ModifierFlags&)> bound(Modifier role) {
    return [role](const EngineSettings& values, const ModifierFlags& changed) {
        return values.modifierRoleFlags()[static_cast<std::size_t>(role)] == changed;
    };
}

std::vector<Row> rows() {
    using S = EngineSettings;
    return {
        row<bool>(Keys::requireSuperMod(), true, is(&S::requireSuperMod)),
        row<bool>(Keys::tapMagicMouse(), false, is(&S::tapMagicMouse)),
        row<bool>(Keys::tapAndHold(), false, is(&S::tapAndHold)),
        row<ModifierFlags>(Keys::superModifier(), ModifierFlags::control, is(&S::superModifier)),
        row<ModifierFlags>(Keys::generalModifier(), ModifierFlags::option,
                           bound(Modifier::general)),
        row<ModifierFlags>(Keys::secondaryModifier(), ModifierFlags::option,
                           bound(Modifier::secondary)),
        row<ModifierFlags>(Keys::tertiaryModifier(), ModifierFlags::option,
                           bound(Modifier::tertiary)),
        row<ModifierFlags>(Keys::screenModifier(), ModifierFlags::option, bound(Modifier::screen)),
        row<bool>(Keys::hotkeys(), true, is(&S::hotkeys)),
        row<bool>(Keys::activeTap(), false, is(&S::activeTap)),
        row<settings::MultitouchSensitivity>(
            Keys::scrollingSensitivity(), settings::MultitouchSensitivity::low,
            [](const S& values, const settings::MultitouchSensitivity&) {
                return values.sensitivity().scrollStartEvents == 8;
            }),
        row<std::int64_t>(
            Keys::cancelTimeout(), 1500,
            [](const S& values, const std::int64_t&) { return values.cancelTimeout() == 1.5; }),
        row<settings::HotkeysArrowLayout>(Keys::hotkeyArrow(), settings::HotkeysArrowLayout::wasd,
                                          is(&S::hotkeyArrow)),
        row<settings::HotkeysCenterLayout>(
            Keys::hotkeyUndo(), settings::HotkeysCenterLayout::letterQ, is(&S::hotkeyUndo)),
        row<std::set<std::string>>(Keys::blacklist(), {"org.example.editor"},
                                   [](const S& values, const std::set<std::string>&) {
                                       return values.isBlacklisted("org.example.editor");
                                   }),
        row<bool>(Keys::originAppMenu(), true, is(&S::originAppMenu)),
        row<bool>(Keys::originMissionControl(), false, is(&S::originMissionControl)),
        row<std::int64_t>(Keys::numberOfZodiriz(), 7, is(&S::numberOfZodiriz)),
        row<settings::ActionUserTypeSet>(
            Keys::actions(), {ActionUserType::snapMax},
            [](const S& values, const settings::ActionUserTypeSet& set) {
                return values.actions() == set && !values.isEnabled(ActionUserType::windowClose);
            }),
        row<bool>(Keys::hapticFeedback(), false, is(&S::hapticFeedback)),
        row<bool>(Keys::tooltipShow(), false, is(&S::tooltipShow)),
        row<bool>(Keys::tooltipLive(), false, is(&S::tooltipLive)),
        row<bool>(Keys::screensChainGesture(), false, is(&S::screensChainGesture)),
        row<bool>(Keys::screensMoveCursor(), false, is(&S::screensMoveCursor)),
        row<bool>(Keys::snappingMoveCursor(), true, is(&S::snappingMoveCursor)),
        row<bool>(Keys::snappingActivateWindow(), true, is(&S::snappingActivateWindow)),
        row<settings::SnappingCenterAction>(Keys::snappingCenterAction(),
                                            settings::SnappingCenterAction::unsnap,
                                            is(&S::snappingCenterAction)),
    };
}

// A value wired to another setting, or not followed at all, shows here: a change of each setting
// shows in its own value and in no other.
TEST_F(EngineSettingsTest, EachValueFollowsItsOwnSetting) {
    const SettingsFollower follower;
    const EngineSettings& values = *follower.settings();
    const std::vector<Row> table = rows();
    for (const Row& changed : table)
        EXPECT_FALSE(changed.shows(values)) << changed.key->name() << " at its default";
    for (const Row& changed : table) {
        SCOPED_TRACE(changed.key->name());
        changed.change();
        for (const Row& other : table)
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

}  // namespace
}  // namespace zoral::engine
