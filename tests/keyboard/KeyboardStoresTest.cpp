/*
 * Runs the keyboard profile lists and the light themes through save, change and reload against the
 * real settings storage, and checks both the returned values and the raw stored keys. The fixture
 * empties that storage and the shared theme manager's memory before each test, since both outlast
 * a single test. Stored data that can't be parsed is followed one step further: the load reports
 * it through a signal of MacroListStore, moves the bytes to a second key, and the next save starts
 * afresh.
 */
#include "keyboard/KeyboardStores.h"
#include "macro/MacroListStore.h"
#include "platform/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class KeyboardStoresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto s = Settings::open();
        s->clear();
        s->sync();
        // The theme manager is one shared object, so themes added by an earlier test would still
        // count as added here even with the settings emptied.
        LightDataManager::shared().themeData.clear();
    }
    // The volume serves as a tag: it tells apart profiles that share a name, and volumes() reads
    // the tags back in list order.
    static KeyboardMappingInfo profile(const QByteArray &name, quint8 volume = 2)
    {
        KeyboardMappingInfo p;
        p.profileName = name;
        p.volumeLv = volume;
        return p;
    }
    static QList<quint8> volumes(const QList<KeyboardMappingInfo> &list)
    {
        QList<quint8> out;
        for (const auto &p : list)
            out.append(p.volumeLv);
        return out;
    }
    KeyboardProfileStore &pavlin = KeyboardProfileStore::pavlin();
};

TEST_F(KeyboardStoresTest, ProfilesAreIdentifiedByTheirNameBytesAndTheFirstMatchWins)
{
    // The explicit length 2 keeps the zero byte in the third name; without it the name would end
    // at "a" and match the first two. Tags 1, 2, 3 become 9, 2, 3 after the update, then 2, 3
    // after the removal, as each touches one match.
    ASSERT_TRUE(pavlin.saveConfigs({profile("a", 1), profile("a", 2), profile(QByteArray("a\0", 2), 3)}));
    ASSERT_TRUE(pavlin.addOrUpdateConfig(profile("a", 9)));
    EXPECT_EQ(volumes(pavlin.loadConfigs()), (QList<quint8>{9, 2, 3}));
    ASSERT_TRUE(pavlin.removeConfig(profile("a")));
    EXPECT_EQ(volumes(pavlin.loadConfigs()), (QList<quint8>{2, 3}));
    EXPECT_TRUE(pavlin.containsConfig(profile(QByteArray("a\0", 2))));
    // No stored name equals "b", so the same call that replaced an entry above now appends one at
    // the end.
    ASSERT_TRUE(pavlin.addOrUpdateConfig(profile("b", 4)));
    EXPECT_EQ(volumes(pavlin.loadConfigs()), (QList<quint8>{2, 3, 4}));

    // A name that is not stored leaves the stored data untouched.
    const QByteArray before = Settings::open()->value(pavlin.key()).toByteArray();
    EXPECT_FALSE(pavlin.updateConfig(profile("zz")));
    EXPECT_FALSE(pavlin.removeConfig(profile("zz")));
    EXPECT_EQ(Settings::open()->value(pavlin.key()).toByteArray(), before);
}

TEST_F(KeyboardStoresTest, EachFamilyKeepsItsOwnList)
{
    ASSERT_TRUE(KeyboardProfileStore::pavlin().addOrUpdateConfig(profile("p")));
    ASSERT_TRUE(KeyboardProfileStore::sNorrow().addOrUpdateConfig(profile("n")));
    EXPECT_TRUE(KeyboardProfileStore::sTamsk().loadConfigs().isEmpty());
    EXPECT_EQ(KeyboardProfileStore::sNorrow().loadConfigs().size(), 1);
    auto s = Settings::open();
    EXPECT_TRUE(s->contains(QStringLiteral("PavlinKBConfigManager")));
    EXPECT_TRUE(s->contains(QStringLiteral("SNorrowKBConfigManager")));
    // This family was only loaded, never saved: reading an absent list gives an empty one and must
    // not create its key.
    EXPECT_FALSE(s->contains(QStringLiteral("STamskConfigManager")));
}

TEST_F(KeyboardStoresTest, AnUnreadableStoredListIsSetAsideAndNeverOverwritten)
{
    // Valid JSON that still can't be read as a profile, so the second case gets past the parser
    // and fails on the missing key.
    QJsonObject incomplete = profile("x").toJson();
    incomplete.remove(QStringLiteral("ledsSleep"));
    struct Case {
        const char *what;
        QByteArray stored;
    } cases[] = {
        {"not JSON", "[{"},
        {"a profile missing a key", QJsonDocument(QJsonArray{incomplete}).toJson()},
    };
    for (const Case &c : cases) {
        // The fixture runs this once per test, not per case; without the call the second case
        // would start with the first one's new list and set-aside copy.
        SetUp();
        {
            auto s = Settings::open();
            s->setValue(QStringLiteral("STamskConfigManager"), c.stored);
            s->sync();
        }
        // The spy must exist before the load, which is what emits the signal; a new one per case
        // starts its count at zero.
        QSignalSpy spy(MacroListStore::instance(), &MacroListStore::unreadableListSetAside);
        EXPECT_TRUE(KeyboardProfileStore::sTamsk().loadConfigs().isEmpty()) << c.what;
        ASSERT_EQ(spy.size(), 1) << c.what;
        ASSERT_TRUE(KeyboardProfileStore::sTamsk().addOrUpdateConfig(profile("new")));
        // The set-aside bytes must still be the original ones after a new list was saved under the
        // normal key.
        EXPECT_EQ(Settings::open()->value(QStringLiteral("STamskConfigManager.unreadable")).toByteArray(), c.stored);
        EXPECT_EQ(KeyboardProfileStore::sTamsk().loadConfigs().size(), 1);
    }
}

LEDCustomTheme theme(quint8 brightness)
{
    LEDCustomTheme t;
    t.brightness = brightness;
    t.colorFlag = 1;
    t.color = QByteArray(276, '\x40');
    t.isDone = 1;
    return t;
}

TEST_F(KeyboardStoresTest, LightThemesPerProfileName)
{
    LightDataManager &store = LightDataManager::shared();
    ASSERT_TRUE(store.saveTheme(theme(10), QStringLiteral("old")));
    // A theme of an earlier run is found, but only added themes update.
    EXPECT_EQ(store.loadTheme(QStringLiteral("old")), theme(10));
    // Saving alone does not make a theme updatable: the update is refused and brightness 10 stays.
    // Once addTheme has stored 30 under the name, the same kind of update succeeds and leaves 40.
    EXPECT_FALSE(store.updateTheme(theme(20), QStringLiteral("old")));
    EXPECT_EQ(store.loadTheme(QStringLiteral("old")), theme(10));
    ASSERT_TRUE(store.addTheme(theme(30), QStringLiteral("old")));
    ASSERT_TRUE(store.updateTheme(theme(40), QStringLiteral("old")));
    EXPECT_EQ(store.loadTheme(QStringLiteral("old")), theme(40));
    EXPECT_FALSE(store.loadTheme(QStringLiteral("never")).has_value());

    // Keys: the prefix and the name; separators of the settings file escaped.
    ASSERT_TRUE(store.saveTheme(theme(1), QString()));
    ASSERT_TRUE(store.saveTheme(theme(2), QStringLiteral("a/b\\c%")));
    auto s = Settings::open();
    EXPECT_TRUE(s->contains(QStringLiteral("LEDCustomTheme_")));
    // The name is a/b\c% once the literal is read: the slash becomes %2F, the backslash %5C and
    // the percent sign %25. Escaping the percent sign too keeps a name that already contains "%2F"
    // from sharing a key with one that contains a slash.
    EXPECT_TRUE(s->contains(QStringLiteral("LEDCustomTheme_a%2Fb%5Cc%25")));
    EXPECT_EQ(store.loadTheme(QStringLiteral("a/b\\c%")), theme(2));
    EXPECT_FALSE(store.loadTheme(QStringLiteral("a")).has_value());
}

TEST_F(KeyboardStoresTest, AnUnreadableThemeIsSetAside)
{
    {
        auto s = Settings::open();
        // Valid JSON with a single field, too little for a whole theme.
        s->setValue(QStringLiteral("LEDCustomTheme_p"), QByteArray(R"({"brightness": 1})"));
        s->sync();
    }
    QSignalSpy spy(MacroListStore::instance(), &MacroListStore::unreadableListSetAside);
    EXPECT_FALSE(LightDataManager::shared().loadTheme(QStringLiteral("p")).has_value());
    ASSERT_EQ(spy.size(), 1);
    ASSERT_TRUE(LightDataManager::shared().saveTheme(theme(5), QStringLiteral("p")));
    EXPECT_EQ(Settings::open()->value(QStringLiteral("LEDCustomTheme_p.unreadable")).toByteArray(),
              QByteArray(R"({"brightness": 1})"));
    EXPECT_EQ(LightDataManager::shared().loadTheme(QStringLiteral("p")), theme(5));
}

} // namespace
