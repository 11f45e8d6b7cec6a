/*
 * Checks how Plinket profiles and macros are kept in the settings, separately for each gamepad
 * mode. Profiles are replaced by name, whereas macros may repeat. The tests use the shared stores
 * and the real settings keys, so the fixture empties both prefixes around each test to keep one
 * from seeing another's entries.
 */
#include "models/plinket/PlinketConfigManager.h"

#include "device/RecordMacroFunRecord.h"
#include "macro/MacroListStore.h"
#include "platform/Settings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The start value lets two profiles share a name and still compare unequal, which shows whether an
// entry was replaced.
GamepadSlotConfig profile(const QString &name, quint8 stickStart = 17)
{
    GamepadSlotConfig p = GamepadSlotConfig::defaultConfig(GamepadMode::xinputMode);
    p.flag = recordTag;
    p.fileName = ConfigFileName::fromText(name);
    p.joystick.range[0].startValue = stickStart;
    return p;
}

ControllerMacroDataModel macro(const QByteArray &name, quint16 steps = 1)
{
    ControllerMacroDataModel m;
    // Short names are filled with zeros to 32 bytes and longer ones pass unchanged, so "Jab"
    // becomes 32 bytes while a 33-byte name stays a different name.
    m.model.name = name.size() < 32 ? name.leftJustified(32, '\0') : name;
    m.model.maxSteps = steps;
    return m;
}

class PlinketCachesTest : public ::testing::Test
{
protected:
    // Clearing beforehand as well removes entries left by a run that ended before its teardown.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        const auto settings = Settings::open();
        for (const QString &key : settings->allKeys())
            if (key.startsWith(QStringLiteral("PlinketCacheManager_")) || key.startsWith(QStringLiteral("PlinketMacro_")))
                settings->remove(key);
        settings->sync();
    }
};

TEST_F(PlinketCachesTest, ProfilesLiveUnderTheirOwnPrefixPerMode)
{
    auto &store = PlinketCacheManager::shared();
    const auto x = GamepadMode::xinputMode;
    // The key is the prefix followed by the mode's number, so modes never share a list.
    EXPECT_EQ(store.key(x), "PlinketCacheManager_3");
    EXPECT_EQ(store.key(GamepadMode::none), "PlinketCacheManager_100");
    store.addOrUpdateConfig(profile("Arcade"), x);
    store.addOrUpdateConfig(profile("Fight"), x);
    store.addOrUpdateConfig(profile("Arcade", 40), x);
    const auto back = store.configs(x);
    // Three saves leave two entries: the second "Arcade" takes the place of the first, keeping its
    // position and bringing the start value 40.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.first(), profile("Arcade", 40));
    EXPECT_TRUE(store.configs(GamepadMode::switchMode).isEmpty());
    EXPECT_TRUE(store.removeConfig(profile("Fight"), x));
    EXPECT_EQ(store.configs(x).size(), 1);
}

// A stored profile list that does not decode is kept aside, not
// overwritten by the next save.
TEST_F(PlinketCachesTest, ACorruptProfileListIsKeptAside)
{
    auto &store = PlinketCacheManager::shared();
    const auto mode = GamepadMode::switchMode;
    const QByteArray stored = "[{\"fileName\": \"broken\"}]";
    Settings::open()->setValue(store.key(mode), stored);
    // The spy has to exist before the list is read, because that read is what sets the bad list
    // aside and emits the signal.
    QSignalSpy setAside(MacroListStore::instance(), &MacroListStore::unreadableListSetAside);
    EXPECT_TRUE(store.configs(mode).isEmpty());
    ASSERT_EQ(setAside.size(), 1);
    const QString asideKey = setAside.first().at(1).toString();
    store.addOrUpdateConfig(profile("New"), mode);
    EXPECT_EQ(store.configs(mode).size(), 1);
    // Compared after the new save, to show that the save left the set-aside bytes untouched.
    EXPECT_EQ(Settings::open()->value(asideKey).toByteArray(), stored);
}

TEST_F(PlinketCachesTest, MacrosAddWithoutDedupeAndUpdateOnlyWhatIsThere)
{
    auto &cache = plinketMacroCache();
    const auto x = GamepadMode::xinputMode;
    EXPECT_EQ(cache.key(x), "PlinketMacro_3");
    cache.addMacro(macro("Jab"), x);
    cache.addMacro(macro("Jab"), x);
    EXPECT_EQ(cache.macros(x).size(), 2);
    // Of two entries with the same name only the first is updated, giving 9 and 1 steps.
    EXPECT_TRUE(cache.updateMacro(macro("Jab", 9), x));
    EXPECT_EQ(cache.macros(x).first().model.maxSteps, 9);
    EXPECT_EQ(cache.macros(x).last().model.maxSteps, 1);
    // Names are equal only byte for byte: a trailing zero is another name.
    EXPECT_FALSE(cache.updateMacro(macro(QByteArray("Jab").leftJustified(32, '\0') + '\0'), x));
    EXPECT_FALSE(cache.containsMacro(macro("Jab"), GamepadMode::switchMode));
    // Removal likewise takes a single entry, so one of the two duplicates remains.
    EXPECT_TRUE(cache.removeMacro(macro("Jab"), x));
    EXPECT_EQ(cache.macros(x).size(), 1);
}

} // namespace
