/*
 * Checks that named gamepad profiles survive a trip through the settings, and that a stored list
 * which cannot be decoded is not lost. The tests write through a profile store, then read back
 * through the same store or straight from the raw settings entry. The damaged-list tests plant
 * bytes under the store's own key first, so the next read has to deal with them, and watch
 * MacroListStore for the signal that tells the outcome. Settings and both singletons outlive a
 * test, so the fixture wipes its entries before and after each one.
 */
#include "support/TestSupport.h"

#include "ProfileTestHelpers.h"

#include "models/corvat/CorvatModel.h"
#include "models/lunden/LundenCacheManager.h"
#include "macro/MacroListStore.h"
#include "macro/ProfileStore.h"
#include "platform/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {


class ProfileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override
    {
        // The failure switch sits on a shared singleton. Resetting it here covers a test that
        // stops at a failed ASSERT before turning it off itself, which would otherwise make later
        // tests fail.
        MacroListStore::instance()->setAsideFailsForTesting(false);
        clear();
    }
    static void clear()
    {
        const auto settings = Settings::open();
        // Only the two prefixes used by these tests are removed, so other settings stay. allKeys()
        // hands back a separate list, so removing entries does not disturb the loop.
        for (const QString &key : settings->allKeys())
            if (key.startsWith(QStringLiteral("LundenCacheManager_")) || key.startsWith(QStringLiteral("TestProfiles_")))
                settings->remove(key);
        settings->sync();
    }
    LundenCacheManager &store = LundenCacheManager::shared();
};

TEST_F(ProfileStoreTest, ProfilesRoundTripPerModeMatchedByTheirNames)
{
    const auto x = GamepadMode::xinputMode;
    EXPECT_TRUE(store.configs(x).isEmpty());
    EXPECT_FALSE(store.containsConfig(testProfile("A"), x));
    // The key is the prefix plus the mode's number, so these literals pin the stored format: a
    // changed number would leave saved profiles under a key that is no longer read.
    EXPECT_EQ(store.key(x), "LundenCacheManager_3");
    EXPECT_EQ(store.key(GamepadMode::none), "LundenCacheManager_100");

    store.addOrUpdateConfig(testProfile("A"), x);
    store.addOrUpdateConfig(testProfile("B"), x);
    store.addOrUpdateConfig(testProfile("C"), x);
    // The same name replaces in place.
    store.addOrUpdateConfig(testProfile("B", 99), x);
    // Replacing B must keep its place between A and C. Being an ASSERT, this also guards the at(1)
    // below.
    ASSERT_EQ(profileNames(store.configs(x)), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(store.configs(x).at(1), testProfile("B", 99));
    // C was stored with the default stick value 17 and is asked for with 1, so a match shows that
    // only the name counts here.
    EXPECT_TRUE(store.containsConfig(testProfile("C", 1), x));
    // Other modes see nothing of it.
    EXPECT_TRUE(store.configs(GamepadMode::switchMode).isEmpty());

    EXPECT_TRUE(store.updateConfig(testProfile("A", 5), x));
    EXPECT_EQ(store.configs(x).first().joystick.range[0].startValue, 5);
    // An unknown name is refused, not added; the name list checked below would show a stray Z.
    EXPECT_FALSE(store.updateConfig(testProfile("Z"), x));
    EXPECT_FALSE(store.removeConfig(testProfile("Z"), x));
    EXPECT_TRUE(store.removeConfig(testProfile("B"), x));
    EXPECT_EQ(profileNames(store.configs(x)), (QStringList{"A", "C"}));
    // Removed only while it is still the same profile.
    EXPECT_FALSE(store.removeExactConfig(testProfile("C", 2), x));
    EXPECT_TRUE(store.removeExactConfig(testProfile("C"), x));
    EXPECT_EQ(profileNames(store.configs(x)), QStringList{"A"});

    // Stored as a JSON array keyed by the field names.
    const QByteArray raw = Settings::open()->value(store.key(x)).toByteArray();
    const QJsonArray array = QJsonDocument::fromJson(raw).array();
    ASSERT_EQ(array.size(), 1);
    EXPECT_TRUE(array.at(0).toObject().contains("fileName"));
    EXPECT_TRUE(array.at(0).toObject().contains("mapKey"));
}

// Another family's record under one entry for every mode.
TEST_F(ProfileStoreTest, AStoreForAllModesKeepsOneList)
{
    // The prefix is one that clear() wipes, so this second store leaves nothing behind.
    ProfileStore<CorvatSlotModel> corvat(QStringLiteral("TestProfiles_"), ProfileKeying::AllModes);
    EXPECT_EQ(corvat.key(GamepadMode::switchMode), "TestProfiles_AllConfigs");
    CorvatSlotModel m = CorvatSlotModel::defaultModel();
    m.fileName = ConfigFileName::fromText("Gyro");
    m.sixaxis.sensitivity = 7;
    corvat.addOrUpdateConfig(m, GamepadMode::switchMode);
    // Saved under switchMode and read under xinputMode: the mode argument must make no difference
    // with this keying.
    const auto back = corvat.configs(GamepadMode::xinputMode);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first(), m);
}

// A stored list that does not decode is kept aside and reported, reads as
// empty, and the next save writes a fresh list while the copy stays.
TEST_F(ProfileStoreTest, AnUndecodableListIsSetAsideAndReported)
{
    const auto mode = GamepadMode::switchMode;
    QJsonArray oneBroken;
    QJsonObject good = testProfile("Good").toJson();
    QJsonObject broken = good;
    // One good record beside one without its mapKey. The whole list must count as unreadable,
    // since returning just the good one would let the next save drop the other.
    broken.remove("mapKey");
    oneBroken << good << broken;
    // Three ways to fail: text that is no JSON, valid JSON that is an object instead of an array,
    // and an array with one incomplete record.
    const QList<QByteArray> cases = {
        QByteArray("not json at all"),
        QByteArray("{\"fileName\": 1}"),
        QJsonDocument(oneBroken).toJson(QJsonDocument::Compact),
    };
    for (const QByteArray &stored : cases) {
        SCOPED_TRACE(stored.left(40).toStdString());
        // Each round needs a clean start, because the previous one left a list holding "New" under
        // the same key.
        clear();
        Settings::open()->setValue(store.key(mode), stored);
        // The spy has to exist before configs() is called, as that read is what sets the list
        // aside and emits the signal. Its arguments are the list's own key, then the key of the
        // copy.
        QSignalSpy setAside(MacroListStore::instance(), &MacroListStore::unreadableListSetAside);
        EXPECT_TRUE(store.configs(mode).isEmpty());
        ASSERT_EQ(setAside.size(), 1);
        EXPECT_EQ(setAside.first().at(0).toString(), store.key(mode));
        const QString asideKey = setAside.first().at(1).toString();
        EXPECT_EQ(Settings::open()->value(asideKey).toByteArray(), stored);
        EXPECT_TRUE(ProfileStoreKeys::isProfileKey(store.key(mode)));

        store.addOrUpdateConfig(testProfile("New"), mode);
        EXPECT_EQ(profileNames(store.configs(mode)), QStringList{"New"});
        EXPECT_EQ(Settings::open()->value(asideKey).toByteArray(), stored);
    }
}

// When no copy can be kept, the unreadable list is never overwritten.
TEST_F(ProfileStoreTest, AnUnreadableListThatCannotBeKeptAsideIsNotOverwritten)
{
    const auto mode = GamepadMode::dinputMode;
    // This parses as a JSON array, so it is the record inside that fails to decode.
    Settings::open()->setValue(store.key(mode), QByteArray("[{\"broken\": true}]"));
    MacroListStore::instance()->setAsideFailsForTesting(true);
    QSignalSpy notKept(MacroListStore::instance(), &MacroListStore::unreadableListNotKeptAside);
    EXPECT_TRUE(store.configs(mode).isEmpty());
    EXPECT_EQ(notKept.size(), 1);
    // The save must report failure and leave the stored bytes as they were, as they are the only
    // copy.
    EXPECT_FALSE(store.addOrUpdateConfig(testProfile("New"), mode));
    EXPECT_EQ(Settings::open()->value(store.key(mode)).toByteArray(), QByteArray("[{\"broken\": true}]"));
    MacroListStore::instance()->setAsideFailsForTesting(false);
    // The same save goes through once copies can be made again, so the refusal is not permanent.
    EXPECT_TRUE(store.addOrUpdateConfig(testProfile("New"), mode));
    EXPECT_EQ(profileNames(store.configs(mode)), QStringList{"New"});
}

} // namespace
