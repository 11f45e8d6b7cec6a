#include "models/trevel/KeyboardTrevelRecords.h"
#include "keyboard/KeyboardPacket.h"
#include "macro/MacroListStore.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "platform/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Info = KeyboardTrevelMappingInfo;

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

} // namespace

// --- Profile record ---------------------------------------------------------------

TEST(TrevelProfileRecord, TheDefaultBlockIsZeroButVolumeAndTheme)
{
    const QByteArray block = Info{}.toBytes();
    ASSERT_EQ(block.size(), 1500);
    for (int i = 0; i < block.size(); ++i) {
        const quint8 expected = i == 1481 ? 2 : i == 1482 ? 17 : 0;
        ASSERT_EQ(quint8(block.at(i)), expected) << "byte " << i;
    }
    EXPECT_FALSE(Info{}.holdsConfiguration());
}

TEST(TrevelProfileRecord, FieldsLandAtTheirOffsets)
{
    Info info;
    info.flag = Info::storedFlag;
    info.profileName = QByteArray("\0A\0B", 4);
    info.sleepTimeMinute = 9;
    info.keyboardMappings[1] = {0x2B, 0x1E, 1};
    info.fastSetting = 1;
    info.color = {1, 2, 3};
    info.direction = 4;
    info.reserve = hex("AABBCCDD"); // cut to 3
    info.ledsSleep = 0x01020304;
    info.reserve2 = 7;
    const QByteArray b = info.toBytes();
    ASSERT_EQ(b.size(), 1500);
    EXPECT_EQ(b.left(4), hex("02092020"));
    EXPECT_EQ(b.mid(4, 32), QByteArray("\0A\0B", 4).leftJustified(32, '\0'));
    EXPECT_EQ(quint8(b.at(38)), 9);
    EXPECT_EQ(b.mid(Info::mappingOffset(1), 12), hex("2B0000001E00000001000000"));
    EXPECT_EQ(quint8(b.at(1480)), 1);
    EXPECT_EQ(b.mid(1483, 3), hex("010203"));
    EXPECT_EQ(quint8(b.at(1488)), 4);
    EXPECT_EQ(b.mid(1489, 3), hex("AABBCC"));
    EXPECT_EQ(b.mid(1492, 4), hex("04030201"));
    EXPECT_EQ(quint8(b.at(1499)), 7);
    // The lighting section the lighting page writes alone.
    EXPECT_EQ(Info::lightingOffset, 1482);
    EXPECT_EQ(info.lightingBytes(), b.mid(1482));
    EXPECT_EQ(info.lightingBytes().size(), 18);
}

TEST(TrevelProfileRecord, NamesAreCutOrFilledTo32Bytes)
{
    struct Case {
        QByteArray name;
        QByteArray block;
    };
    const QByteArray forty(40, 'x');
    const Case cases[] = {
        {forty, forty.left(32)},
        {QByteArray("abcde"), QByteArray("abcde").leftJustified(32, '\0')},
        {QByteArray(), QByteArray(32, '\0')},
    };
    for (const Case &c : cases) {
        Info info;
        info.profileName = c.name;
        EXPECT_EQ(info.toBytes().mid(4, 32), c.block) << c.name.size();
    }
}

TEST(TrevelProfileRecord, DecodingNeedsTheWholeBlockAndMendsEntries)
{
    EXPECT_FALSE(Info::fromBytes(QByteArray(1499, '\0')));

    Info info;
    info.flag = Info::storedFlag;
    info.profileName = QByteArray("\0T\0r", 4).leftJustified(32, '\0');
    info.theme = 5;
    info.keyboardMappings[0] = {4, 0xE1 | (0x1E << 8), 1};
    QByteArray block = info.toBytes();
    // Entry 3: keyCode field 05 01 00 00 reads as key 5; entry 4: type 9 reads as none.
    block.replace(Info::mappingOffset(3), 4, hex("05010000"));
    block.replace(Info::mappingOffset(4) + 4, 8, hex("0700000009000000"));
    const auto decoded = Info::fromBytes(block + QByteArray(100, '\x55'));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->keyboardMappings[3].keyCode, 5u);
    EXPECT_EQ(decoded->keyboardMappings[4].mapping, 7u);
    EXPECT_EQ(decoded->keyboardMappings[4].mappingType, 0u);
    EXPECT_EQ(decoded->profileName.size(), 32);
    EXPECT_EQ(decoded->theme, 5);

    // Everything else comes back byte for byte.
    QByteArray expected = block;
    expected.replace(Info::mappingOffset(3), 4, hex("05000000"));
    expected.replace(Info::mappingOffset(4) + 8, 4, hex("00000000"));
    EXPECT_EQ(decoded->toBytes(), expected);
    info.keyboardMappings[3].keyCode = 5;
    info.keyboardMappings[4].mapping = 7;
    EXPECT_EQ(*decoded, info);
}

TEST(TrevelProfileRecord, TheJsonFormKeepsEveryFieldAndNeedsEveryKey)
{
    Info info;
    info.flag = Info::storedFlag;
    info.profileName = QByteArray("\0N", 2).leftJustified(32, '\0');
    info.keyboardMappings[7] = {0x10, 0x0203, 5};
    info.color = {9, 8, 7};
    info.quorlSyncSleepTimeWithKeyboard = 1;
    const QJsonObject json = info.toJson();
    for (const char *key : {"flag", "profileName", "enable", "fnLock", "sleepTimeMinute", "ledsSleepTimeMinute",
                            "keyboardMappings", "fastSetting", "volumeLv", "theme", "color", "brightness", "speed",
                            "direction", "reserve", "ledsSleep", "ledCustomEnable", "dynamicLighting",
                            "quorlSyncSleepTimeWithKeyboard", "reserve2"})
        EXPECT_TRUE(json.contains(QLatin1String(key))) << key;
    EXPECT_EQ(json.size(), 20);
    EXPECT_TRUE(json.value(QStringLiteral("profileName")).isArray());
    EXPECT_EQ(json.value(QStringLiteral("color")).toObject().value(QStringLiteral("g")).toInt(), 8);
    EXPECT_EQ(json.value(QStringLiteral("keyboardMappings")).toArray().at(7).toObject().value(
                  QStringLiteral("mapping")).toInt(),
              0x0203);

    const auto back = Info::fromJson(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, info);

    struct Broken {
        const char *what;
        QJsonObject json;
    };
    QJsonObject missing = json;
    missing.remove(QStringLiteral("reserve2"));
    QJsonObject tooBig = json;
    tooBig.insert(QStringLiteral("theme"), 256);
    QJsonObject badColour = json;
    badColour.insert(QStringLiteral("color"), QJsonObject{{QStringLiteral("r"), 1}});
    for (const Broken &b : {Broken{"missing key", missing}, Broken{"out of range", tooBig},
                            Broken{"colour without g and b", badColour}})
        EXPECT_FALSE(Info::fromJson(b.json)) << b.what;
}

TEST(TrevelProfileRecord, ThemesRunFromNoneToMax)
{
    EXPECT_EQ(trevelThemeFromRaw(0), LEDThemeType::none);
    EXPECT_EQ(trevelThemeFromRaw(17), LEDThemeType::keyResonance);
    EXPECT_EQ(trevelThemeFromRaw(21), LEDThemeType::max);
    EXPECT_FALSE(trevelThemeFromRaw(22));
}

// --- Colour table ---------------------------------------------------------------

TEST(TrevelColourTable, TheBlockIs320BytesInItsLayout)
{
    LEDTrevelCustomTheme empty;
    empty.brightness = 1;
    empty.reserve7 = 2;
    empty.isDone = 3;
    empty.crc = 0x1234;
    const QByteArray e = empty.toBytes();
    ASSERT_EQ(e.size(), 320);
    EXPECT_EQ(quint8(e.at(0)), 1);
    EXPECT_EQ(quint8(e.at(7)), 2);
    EXPECT_EQ(e.mid(8, 309), QByteArray(309, '\0'));
    EXPECT_EQ(quint8(e.at(317)), 3);
    EXPECT_EQ(e.right(2), hex("3412"));

    struct Case {
        int colourBytes;
        QByteArray expected; // the 261 colour bytes
    };
    const Case cases[] = {
        {300, QByteArray(261, '\x11')},
        {9, QByteArray(9, '\x11') + QByteArray(252, '\0')},
    };
    for (const Case &c : cases) {
        LEDTrevelCustomTheme t;
        t.color = QByteArray(c.colourBytes, '\x11');
        const QByteArray b = t.toBytes();
        ASSERT_EQ(b.size(), 320);
        EXPECT_EQ(b.mid(8, 261), c.expected) << c.colourBytes;
        EXPECT_EQ(b.mid(269, 48), QByteArray(48, '\0'));
    }

    LEDTrevelCustomTheme used;
    used.used[0] = {1, 2, 0, 0, 0, 0};
    used.used[3] = {0x0102, 0, 0, 0, 0, 0x0304};
    const QByteArray u = used.toBytes();
    EXPECT_EQ(u.mid(269, 12), hex("010002000000000000000000"));
    EXPECT_EQ(u.mid(281, 24), QByteArray(24, '\0'));
    EXPECT_EQ(u.mid(305, 12), hex("020100000000000000000403"));
}

// --- Chunk checksum --------------------------------------------------------------

TEST(TrevelChunkSum, IsTheLowByteOfTheModbusCrc)
{
    EXPECT_EQ(keyboardChunkSum(QByteArrayView("abc")), 0x49);
}

// --- Profile store ---------------------------------------------------------------

class TrevelStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        const auto settings = Settings::open();
        for (const QString &k : settings->allKeys())
            if (k.startsWith(KeyBoardTrevelConfigManager::storeKey()))
                settings->remove(k);
        settings->sync();
    }
    static Info named(const QByteArray &name, quint8 tag = 0)
    {
        Info m;
        m.flag = Info::storedFlag;
        m.profileName = name;
        m.brightness = tag;
        return m;
    }
    static QByteArray stored() { return Settings::open()->value(KeyBoardTrevelConfigManager::storeKey()).toByteArray(); }
};

TEST_F(TrevelStoreTest, ProfilesAreMatchedByTheirNameBytes)
{
    KeyBoardTrevelConfigManager &store = KeyBoardTrevelConfigManager::shared();
    EXPECT_EQ(store.userDefaultsKey(), QStringLiteral("KeyBoardTrevelConfigManager"));
    EXPECT_TRUE(store.loadConfigs().isEmpty());
    EXPECT_FALSE(store.containsConfig(named("\0A")));

    const QByteArray a("\0A", 2);
    ASSERT_TRUE(store.addOrUpdateConfig(named(a, 1)));
    ASSERT_TRUE(store.addOrUpdateConfig(named(QByteArray("\0B", 2), 2)));
    // Trailing zeros count: a padded name is another profile.
    EXPECT_FALSE(store.containsConfig(named(a.leftJustified(32, '\0'))));

    // Replacing keeps the place; the list length is unchanged.
    ASSERT_TRUE(store.addOrUpdateConfig(named(a, 9)));
    auto list = store.loadConfigs();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].brightness, 9);

    // Updating a name not stored changes nothing.
    const QByteArray before = stored();
    EXPECT_FALSE(store.updateConfig(named(QByteArray("\0Z", 2))));
    EXPECT_EQ(stored(), before);

    // With two of the same name, remove takes the first only.
    list.append(named(a, 5));
    ASSERT_TRUE(store.saveConfigs(list));
    ASSERT_TRUE(store.removeConfig(named(a)));
    list = store.loadConfigs();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].brightness, 5);
}

TEST_F(TrevelStoreTest, AStoredListThatDoesNotDecodeIsSetAsideNeverOverwritten)
{
    // A record with a key missing makes the whole list undecodable.
    QJsonObject broken = named("\0A").toJson();
    broken.remove(QStringLiteral("ledsSleep"));
    const QByteArray corrupt = QJsonDocument(QJsonArray{broken}).toJson(QJsonDocument::Compact);
    {
        const auto settings = Settings::open();
        settings->setValue(KeyBoardTrevelConfigManager::storeKey(), corrupt);
        settings->sync();
    }
    KeyBoardTrevelConfigManager &store = KeyBoardTrevelConfigManager::shared();
    EXPECT_TRUE(store.loadConfigs().isEmpty());
    EXPECT_EQ(Settings::open()
                  ->value(MacroListStore::asideKeyFor(KeyBoardTrevelConfigManager::storeKey(), 1))
                  .toByteArray(),
              corrupt);
    ASSERT_TRUE(store.addOrUpdateConfig(named(QByteArray("\0C", 2))));
    EXPECT_EQ(store.loadConfigs().size(), 1);
    EXPECT_EQ(Settings::open()
                  ->value(MacroListStore::asideKeyFor(KeyBoardTrevelConfigManager::storeKey(), 1))
                  .toByteArray(),
              corrupt);
}
