#include "LogCapture.h"

#include "device/CustomConfigRecord.h"
#include "device/GamepadManager.h"
#include "device/GamepadSlotConfig.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

TEST(SlotSubRecords, DefaultEncodings)
{
    const GamepadSlotConfig slot = GamepadSlotConfig::defaultConfig(GamepadMode::dinputMode);
    struct Case {
        const char *name;
        QByteArray bytes;
        qsizetype size;
        QByteArray prefix;
    };
    const std::vector<Case> cases = {
        {"file name", slot.fileName.toBytes(), 32, QByteArray(32, '\0')},
        {"rumble", slot.rumble.toBytes(), 12, hexBytes("11 09 20 20 00 00 80 3F 00 00 80 3F")},
        {"joystick", slot.joystick.toBytes(), 8, hexBytes("11 09 20 20 11 80 11 80")},
        {"trigger", slot.trigger.toBytes(), 8, hexBytes("11 09 20 20 00 FF 00 FF")},
        {"special feature", slot.specialFeature.toBytes(), 8, QByteArray(8, '\0')},
        {"map key", slot.mapKey.toBytes(), 92, hexBytes("11 09 20 20 00 20 00 00 00 10 00 00")},
        {"macro key", slot.macroFun.record[0].toBytes(), 96, QByteArray(96, '\0')},
        {"macro fun", slot.macroFun.toBytes(), 392, hexBytes("11 09 20 20 00 00 00 00") + QByteArray(384, '\0')},
        {"recorded macros", slot.recordMacroFun.toBytes(), 216, hexBytes("11 09 20 20 00 00 00 00")},
        {"xinput rumble", slot.xRumble.toBytes(), 8, hexBytes("11 09 20 20 00 00 00 00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bytes.size(), c.size);
        EXPECT_EQ(c.bytes.left(c.prefix.size()), c.prefix);
    }
    // Entry 21 (P4) is the map record's last four bytes.
    EXPECT_EQ(slot.mapKey.toBytes().right(4), hexBytes("00 00 00 40"));
}

TEST(SlotSubRecords, MacroKeyFieldOrder)
{
    NewMacroKeyRecord m;
    m.keyMap = 0x01020304;
    m.intervalTimeIndex[0] = 0x0506;
    m.intervalTimeIndex[17] = 0x0708;
    m.keyIndex[0] = 0x090A;
    m.digitalJoy[17] = 0x0B;
    m.maxIndex = 0x0C;
    m.placehold = 0x0D;
    const QByteArray b = m.toBytes();
    ASSERT_EQ(b.size(), 96);
    EXPECT_EQ(b.left(6), hexBytes("04 03 02 01 06 05"));
    EXPECT_EQ(b.mid(4 + 34, 2), hexBytes("08 07"));
    EXPECT_EQ(b.mid(40, 2), hexBytes("0A 09"));
    EXPECT_EQ(b.right(3), hexBytes("0B 0C 0D"));
    EXPECT_EQ(NewMacroKeyRecord::fromBytes(b), m);
}

TEST(GamepadSlotConfig, DefaultsDependOnThePlatform)
{
    struct Case {
        GamepadMode platform;
        quint8 triggerStart;
        std::array<quint32, 4> face;
        quint32 star;
    };
    const std::vector<Case> cases = {
        {GamepadMode::switchMode, 77, {0x2000, 0x1000, 0x10, 0x20}, 0x400000},
        {GamepadMode::xinputMode, 0, {0x1000, 0x2000, 0x20, 0x10}, 0x10000},
        {GamepadMode::dinputMode, 0, {0x2000, 0x1000, 0x10, 0x20}, 0x10000},
        {GamepadMode::none, 0, {0x2000, 0x1000, 0x10, 0x20}, 0x10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.platform));
        const GamepadSlotConfig s = GamepadSlotConfig::defaultConfig(c.platform);
        for (const ActionRange &r : s.trigger.range)
            EXPECT_EQ(r, (ActionRange{c.triggerStart, 255}));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.mapKey.key[i], c.face[i]);
        EXPECT_EQ(s.mapKey.key[12], c.star);
        EXPECT_EQ(s.mapKey.key[21], 0x40000000u);
        EXPECT_EQ(s.flag, 0u);
        EXPECT_EQ(s.specialFeature.flag, 0u);
    }
    // Without an argument the shared controller state's platform is used.
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    EXPECT_EQ(GamepadSlotConfig::defaultConfig(), GamepadSlotConfig::defaultConfig(GamepadMode::switchMode));
    GamepadManager::shared().currentPlatform = GamepadMode::none;
    EXPECT_EQ(GamepadSlotConfig::standardKeyMap(), GamepadSlotConfig::defaultKeyMap(GamepadMode::macMode));
}

TEST(GamepadSlotConfig, NameFieldFitsAtACharacterBoundary)
{
    EXPECT_EQ(ConfigFileName::fromText(QStringLiteral("AB")).name, hexBytes("00 41 00 42") + QByteArray(28, '\0'));
    const ConfigFileName longName = ConfigFileName::fromText(QString(20, QChar(0x7A7A)));
    EXPECT_EQ(longName.name.size(), 32);
    EXPECT_EQ(longName.text(), QString(16, QChar(0x7A7A)));
    // A name set as raw bytes longer than the field is cut on the wire.
    ConfigFileName raw;
    raw.name = QByteArray(40, 'a');
    EXPECT_EQ(raw.toBytes(), QByteArray(32, 'a'));
    // ... but a stored name longer than the field does not decode at all.
    EXPECT_FALSE(ConfigFileName::fromJson(raw.toJson(), QStringLiteral("fileName")).has_value());
    raw.name = QByteArray(32, 'a');
    EXPECT_TRUE(ConfigFileName::fromJson(raw.toJson(), QStringLiteral("fileName")).has_value());
}

TEST(GamepadSlotConfig, JsonRoundTripAndStrictness)
{
    GamepadSlotConfig s = GamepadSlotConfig::defaultConfig(GamepadMode::xinputMode);
    s.flag = recordTag;
    s.fileName = ConfigFileName::fromText(QString::fromUtf8("默认"));
    s.rumble.zoomOut = {0.5f, 0.25f};
    s.specialFeature.feature = (JoyTriggerSpecialFeature(0x1) | JoyTriggerSpecialFeature(0x40000)).rawValue;
    s.macroFun.record[2].digitalJoy[5] = 9;
    s.recordMacroFun.record[0].setNameText(QStringLiteral("Combo"));
    const QJsonObject json = s.toJson();
    EXPECT_EQ(GamepadSlotConfig::fromJson(json), s);

    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> spoil;
        const char *where;
    };
    const auto inner = [](const char *field, std::function<void(QJsonObject &)> f) {
        return [field, f](QJsonObject &o) {
            QJsonObject sub = o[QLatin1String(field)].toObject();
            f(sub);
            o[QLatin1String(field)] = sub;
        };
    };
    const auto shorten = [](const char *key) {
        return [key](QJsonObject &o) {
            QJsonArray a = o[QLatin1String(key)].toArray();
            a.removeLast();
            o[QLatin1String(key)] = a;
        };
    };
    const std::vector<Case> cases = {
        {"no xRumble", [](QJsonObject &o) { o.remove(QStringLiteral("xRumble")); }, "xRumble"},
        {"no flag", [](QJsonObject &o) { o.remove(QStringLiteral("flag")); }, "flag"},
        {"21 keys", inner("mapKey", shorten("key")), "mapKey.key"},
        {"one zoom factor", inner("rumble", shorten("zoomOut")), "rumble.zoomOut"},
        {"one joystick range", inner("joystick", shorten("range")), "joystick.range"},
        {"range not an object", inner("trigger", [](QJsonObject &o) { o[QStringLiteral("range")] = QJsonArray{1, 2}; }),
         "trigger.range[0]"},
        {"17 macro steps", inner("macroFun", [](QJsonObject &o) {
             QJsonArray records = o[QStringLiteral("record")].toArray();
             QJsonObject first = records.at(0).toObject();
             QJsonArray steps = first[QStringLiteral("keyIndex")].toArray();
             steps.removeLast();
             first[QStringLiteral("keyIndex")] = steps;
             records[0] = first;
             o[QStringLiteral("record")] = records;
         }),
         "macroFun.record[0].keyIndex"},
        {"gamepadMode over 16 bits", [](QJsonObject &o) { o[QStringLiteral("gamepadMode")] = 70000; }, "gamepadMode"},
        {"sub-record not an object", [](QJsonObject &o) { o[QStringLiteral("fileName")] = 3; }, "fileName"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject spoiled = json;
        c.spoil(spoiled);
        const auto decoded = GamepadSlotConfig::fromJson(spoiled);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_TRUE(decoded.error().startsWith(QLatin1String(c.where))) << decoded.error().toStdString();
    }
}

TEST(JoyTriggerSpecialFeature, OptionSet)
{
    using F = JoyTriggerSpecialFeature;
    const F ab{F(0x1), F(0x2)};
    EXPECT_EQ(ab.rawValue, 0x3u);
    EXPECT_EQ((ab | F(0x100)).rawValue, 0x103u);
    EXPECT_EQ((ab & F(0x2)).rawValue, 0x2u);
    EXPECT_EQ((ab ^ F(0x6)).rawValue, 0x5u);
    EXPECT_EQ((ab - F(0x1)).rawValue, 0x2u);
    EXPECT_TRUE(ab.contains(F(0x2)));
    EXPECT_FALSE(ab.contains(F(0x4)));
    quint32 all = 0;
    for (quint32 bit : F::allOptions)
        all |= bit;
    EXPECT_EQ(all, 0x701FFu);
}

TEST(CustomConfigRecord, LayoutAndSize)
{
    CustomConfigRecord c = CustomConfigRecord::defaultRecord(GamepadMode::dinputMode);
    c.flag = {recordTag, 0, 0};
    c.gamepadMode = 3;
    const QByteArray b = c.toBytes();
    ASSERT_EQ(b.size(), 2348);
    EXPECT_EQ(b.left(20), hexBytes("11 09 20 20 00 00 00 00 00 00 00 00 00 00 00 00 03 00 00 00"));
    struct Block {
        const char *name;
        qsizetype offset;
        QByteArray start;
    };
    const std::vector<Block> blocks = {
        {"rumble", 116, hexBytes("00 00 00 00 00 00 80 3F")},
        {"joystick", 152, hexBytes("11 09 20 20 11 80 11 80")},
        {"trigger", 176, hexBytes("11 09 20 20 4D 4D 4D FF")},
        {"special feature", 200, hexBytes("11 09 20 20 00 00 00 00")},
        {"map key", 224, hexBytes("11 09 20 20 00 20 00 00")},
        {"macro fun", 500, hexBytes("11 09 20 20 00 00 00 00")},
        {"recorded macros slot 0", 1676, hexBytes("11 09 20 20 00 00 00 00")},
        {"recorded macros slot 1", 1892, hexBytes("11 09 20 20 00 00 00 00")},
        {"xinput rumble slot 2", 2340, hexBytes("11 09 20 20 00 00 00 00")},
    };
    for (const Block &blk : blocks)
        EXPECT_EQ(b.mid(blk.offset, blk.start.size()), blk.start) << blk.name;
    EXPECT_EQ(CustomConfigRecord::fromBytes(b), c);
    EXPECT_FALSE(CustomConfigRecord::fromBytes(b.left(2347)).has_value());
}

TEST(CustomConfigRecord, FromSlots)
{
    EXPECT_EQ(CustomConfigRecord::fromSlots({}).toBytes(), QByteArray(2348, '\0'));

    GamepadSlotConfig a = GamepadSlotConfig::defaultConfig(GamepadMode::xinputMode);
    a.flag = recordTag;
    a.gamepadMode = 3;
    a.crcValue = 0xAABBCCDD;
    a.fileName = ConfigFileName::fromText(QStringLiteral("one"));
    GamepadSlotConfig b = a;
    b.fileName = ConfigFileName::fromText(QStringLiteral("two"));
    GamepadSlotConfig d = a;
    d.fileName = ConfigFileName::fromText(QStringLiteral("four"));

    const CustomConfigRecord one = CustomConfigRecord::fromSlots({a});
    EXPECT_EQ(one.flag, (std::array<quint32, 3>{recordTag, 0, 0}));
    EXPECT_EQ(one.crcValue, 0xAABBCCDD);
    EXPECT_EQ(one.gamepadMode, 3);
    // Slots 1 and 2 are fillers: each is 776 zero bytes across the blocks.
    const QByteArray bytes = one.toBytes();
    const CustomConfigRecord onlyFirst = CustomConfigRecord::fromSlots({a, GamepadSlotConfig{}, GamepadSlotConfig{}});
    EXPECT_EQ(bytes, onlyFirst.toBytes());
    EXPECT_EQ(bytes.mid(20 + 32, 64), QByteArray(64, '\0'));

    const CustomConfigRecord four = CustomConfigRecord::fromSlots({a, b, a, d});
    EXPECT_EQ(four.fileName[1].text(), QStringLiteral("two"));
    EXPECT_EQ(four.fileName[2].text(), QStringLiteral("one"));
}

TEST(CustomConfigRecord, SlotConfig)
{
    GamepadSlotConfig a = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
    a.flag = recordTag;
    a.gamepadMode = 0;
    GamepadSlotConfig c = a;
    c.fileName = ConfigFileName::fromText(QStringLiteral("third"));
    c.curSlot = 2;
    const CustomConfigRecord rec = CustomConfigRecord::fromSlots({a, GamepadSlotConfig{}, c});
    EXPECT_EQ(rec.curSlot, 0);

    const auto third = rec.slotConfig(2);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->curSlot, 2);
    EXPECT_EQ(*third, c);
    EXPECT_EQ(rec.slotConfig(0), a);
    EXPECT_EQ(rec.slotConfig(1)->flag, 0u);

    for (int bad : {3, -1, 100}) {
        LogCapture log;
        EXPECT_FALSE(rec.slotConfig(bad).has_value()) << bad;
        EXPECT_EQ(log.count(QStringLiteral("Invalid slot number")), 1);
    }
}

TEST(CustomConfigRecord, DefaultRecord)
{
    const CustomConfigRecord c = CustomConfigRecord::defaultRecord(GamepadMode::switchMode);
    EXPECT_EQ(c.flag, (std::array<quint32, 3>{0, 0, 0}));
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(c.rumble[s].flag, 0u);
        EXPECT_EQ(c.trigger[s].range[0], (ActionRange{77, 77}));
        EXPECT_EQ(c.trigger[s].range[1], (ActionRange{77, 255}));
        EXPECT_EQ(c.specialFeature[s].flag, recordTag);
        EXPECT_EQ(c.mapKey[s].key[12], 0x400000u);
    }
    EXPECT_EQ(CustomConfigRecord::defaultRecord(GamepadMode::xinputMode).trigger[0].range[0], (ActionRange{77, 77}));
}
