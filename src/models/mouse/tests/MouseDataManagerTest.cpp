// The mouse profile store.

#include "models/mouse/MouseDataManager.h"

#include "gamepad/KSaveGamepadData.h"
#include "macro/MacroListStore.h"
#include "platform/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class MouseDataManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Removes by prefix, so keys that extend the store's key go along with it. allKeys() returns a
    // list of its own, so removing inside the loop does not disturb the iteration.
    static void clear()
    {
        const auto settings = Settings::open();
        for (const QString &key : settings->allKeys())
            if (key.startsWith(MouseDataManager::userDefaultsKey()))
                settings->remove(key);
        settings->sync();
    }
    // The speed serves as a mark: it tells which of several profiles with the same name was
    // stored.
    static MouseSlotConfig named(const QString &name, qint64 speed = 0)
    {
        MouseSlotConfig c = MouseSlotConfig::makeDefault();
        c.configName = name;
        c.mouseSpeed = speed;
        return c;
    }
    static QStringList names(const QList<MouseSlotConfig> &list)
    {
        QStringList out;
        for (const auto &c : list)
            out << c.configName;
        return out;
    }
    MouseDataManager &store = MouseDataManager::shared();
};

TEST_F(MouseDataManagerTest, ProfilesMatchedByName)
{
    EXPECT_TRUE(store.loadConfigs().isEmpty());
    EXPECT_FALSE(store.contains(named("A")));
    store.addOrUpdate(named("A", 1));
    store.addOrUpdate(named("B"));
    // The second A replaces the first where it stands: the order stays A, B and the speed becomes
    // 7 instead of 1.
    store.addOrUpdate(named("A", 7));
    const auto list = store.loadConfigs();
    EXPECT_EQ(names(list), (QStringList{"A", "B"}));
    EXPECT_EQ(list[0].mouseSpeed, 7);
    EXPECT_TRUE(store.contains(named("B")));
    // Names are compared with case, so "a" is not "A".
    EXPECT_FALSE(store.contains(named("a")));

    // The raw bytes are compared, so a failed update must leave the stored value exactly as it
    // was, not merely equal after decoding.
    const QByteArray before = Settings::open()->value(MouseDataManager::userDefaultsKey()).toByteArray();
    EXPECT_FALSE(store.update(named("C")));
    EXPECT_EQ(Settings::open()->value(MouseDataManager::userDefaultsKey()).toByteArray(), before);
    EXPECT_TRUE(store.update(named("B", 3)));
    EXPECT_EQ(store.loadConfigs()[1].mouseSpeed, 3);

    // Two of one name (written by hand): remove takes the first only.
    auto twice = store.loadConfigs();
    // save() takes the list as it is and does not merge names. The store then holds A 7, B 3, A 9,
    // and after the removal the speed 9 at position 1 shows that the later A survived.
    twice.append(named("A", 9));
    store.save(twice);
    EXPECT_TRUE(store.remove(named("A")));
    EXPECT_EQ(names(store.loadConfigs()), (QStringList{"B", "A"}));
    EXPECT_EQ(store.loadConfigs()[1].mouseSpeed, 9);
    EXPECT_FALSE(store.remove(named("Z")));
}

TEST_F(MouseDataManagerTest, StoredAsAUtf8JsonArray)
{
    store.addOrUpdate(named(QStringLiteral("鼠标")));
    const QByteArray raw = Settings::open()->value(MouseDataManager::userDefaultsKey()).toByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(raw);
    // Stops the test here if the bytes are no array, since the next line relies on a first
    // element.
    ASSERT_TRUE(doc.isArray());
    EXPECT_EQ(doc.array().first().toObject().value("configName").toString(), QStringLiteral("鼠标"));
}

// A stored list with an element lacking a key is kept aside and reported,
// not wiped; the next save starts a new list beside it.
TEST_F(MouseDataManagerTest, AnUndecodableStoreIsKeptAside)
{
    // Only the second element is broken. The load must still come back empty rather than with
    // "Kept" alone, because a partial list would lose the other profile at the next save.
    QJsonObject broken = named("Old").toJson();
    broken.remove(QStringLiteral("mouseMacroKey"));
    const QByteArray stored = QJsonDocument(QJsonArray{named("Kept").toJson(), broken}).toJson(QJsonDocument::Compact);
    Settings::open()->setValue(MouseDataManager::userDefaultsKey(), stored);
    QSignalSpy setAside(MacroListStore::instance(), &MacroListStore::unreadableListSetAside);
    EXPECT_TRUE(store.loadConfigs().isEmpty());
    // An assertion, because first() below needs a recorded signal. The signal's second argument
    // names the key that holds the old bytes.
    ASSERT_EQ(setAside.size(), 1);
    const QString asideKey = setAside.first().at(1).toString();
    EXPECT_EQ(Settings::open()->value(asideKey).toByteArray(), stored);

    store.addOrUpdate(named("New"));
    EXPECT_EQ(names(store.loadConfigs()), QStringList{"New"});
    EXPECT_EQ(Settings::open()->value(asideKey).toByteArray(), stored);
}

} // namespace

#include "models/mouse/ArcadeKeySets.h"

namespace {

// Changing the value that currentMouseSlotConfig() returns must change the shared profile itself,
// not a copy. The first check relies on no earlier test having left an edited profile behind.
TEST(MouseCoreState, TheEditedProfileStartsFromTheDefaults)
{
    EXPECT_EQ(currentMouseSlotConfig(), MouseSlotConfig::makeDefault());
    currentMouseSlotConfig().mouseSpeed = 4;
    EXPECT_EQ(KSaveGamepadData::shared().mouseSlotConfig->mouseSpeed, 4);
    // Clears the shared profile, so the speed of 4 does not reach later tests in the same process.
    KSaveGamepadData::shared().mouseSlotConfig.reset();
}

TEST(ArcadeKeySetsTest, Members)
{
    using PK = PlinketProKeyType;
    EXPECT_EQ(ArcadeKeySets::comboForbiddenKeys().size(), 7);
    EXPECT_TRUE(ArcadeKeySets::comboForbiddenKeys().contains(KeyMap::K_Turbo));
    EXPECT_FALSE(ArcadeKeySets::comboForbiddenKeys().contains(KeyMap::K_P1));
    EXPECT_EQ(ArcadeKeySets::stickDirectionKeyTypes().size(), 8);
    // The numbers 26 to 33 are eight different values; together with the size of 8 above, this
    // proves the set holds exactly these.
    for (int i = 26; i <= 33; ++i)
        EXPECT_TRUE(ArcadeKeySets::stickDirectionKeyTypes().contains(PK(i))) << i;
    EXPECT_EQ(ArcadeKeySets::pKeyTypes(), (QSet<PK>{PK::Key_P1, PK::Key_P2, PK::Key_P3, PK::Key_P4, PK::Key_P5}));
    // Pins the number behind the name. The set comparison above uses names only and would still
    // pass if the enum were renumbered.
    EXPECT_EQ(int(PK::Key_P1), 18);
}

} // namespace
