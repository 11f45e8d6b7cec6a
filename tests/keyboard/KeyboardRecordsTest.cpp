#include "device/KeyboardMapping.h"
#include "device/PavlinCmd.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/KeyboardRecords.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

TEST(KeyboardPacket, CommandsByValue)
{
    EXPECT_EQ(knownPavlinCmds.size(), 40u);
    EXPECT_EQ(pavlinCmdFromRaw(0x20), PavlinCmd::KEYBOARD_SET_SLEEP_TIME_CMD);
    EXPECT_EQ(pavlinCmdFromRaw(0x19), PavlinCmd::GET_WIRELESS_QUORL_DEV_CONFIG_INDEX_CMD);
    for (qint64 none : {0x1A, 0x1F, 0x23, 0x9F, 0xAC, 0, -1})
        EXPECT_FALSE(pavlinCmdFromRaw(none).has_value()) << none;
}

TEST(KeyboardPacket, HeaderBytesAndChunkSum)
{
    PavlinHeader on = PavlinHeader::command(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD, 2);
    EXPECT_EQ(on.toBytes(), hexBytes("08 02 00 00 00 00 00 00"));
    PavlinHeader write = PavlinHeader::command(PavlinCmd::KEYBOARD_WRITE_DATA_CMD);
    write.len = 0x12;
    write.offset = 0x5CA;
    EXPECT_EQ(write.toBytes(), hexBytes("01 00 12 00 CA 05 00 00"));
    EXPECT_EQ(keyboardChunkSum("abc"), 0x49);
    EXPECT_EQ(bigEndian32(1), hexBytes("00 00 00 01"));
}

TEST(KeyboardPacket, RepliesAreTakenApartWithinTheReport)
{
    struct Case {
        const char *report;
        bool parsed;
        QByteArray payload;
    } cases[] = {
        {"81 00 03 02 03 00 00 00 00 00 AA BB CC DD", true, hexBytes("AA BB CC")},
        // The payload is cut where the report ends.
        {"81 00 03 02 36 00 00 00 00 00 AA BB", true, hexBytes("AA BB")},
        {"81 00 03 02 00 00 00 00 00 00", true, {}},
        {"81 00 03 02 00 00 00 00 00", false, {}},
        {"", false, {}},
    };
    for (const Case &c : cases) {
        const auto reply = KeyboardReply::parse(hexBytes(c.report));
        ASSERT_EQ(reply.has_value(), c.parsed) << c.report;
        if (reply)
            EXPECT_EQ(reply->payload, c.payload) << c.report;
    }
    const auto ack = KeyboardReply::parse(hexBytes("81 00 03 01 00 00 00 00 00 00"));
    EXPECT_TRUE(ack->acknowledges(PavlinCmd::KEYBOARD_WRITE_DATA_CMD));
    EXPECT_FALSE(ack->acknowledges(PavlinCmd::KEYBOARD_READ_DATA_CMD));
    EXPECT_TRUE(KeyboardReply::parse(hexBytes("81 00 04 01 00 00 00 00 00 00"))->isError());
    EXPECT_TRUE(KeyboardReply::parse(hexBytes("81 00 13 00 00 00 00 00 00 00"))->isAccessoryNotice());
    EXPECT_FALSE(KeyboardReply::parse(hexBytes("81 00 13 01 00 00 00 00 00 00"))->isAccessoryNotice());
}

TEST(KeyboardPacket, VersionReplies)
{
    EXPECT_FALSE(parseFirmwareInfoReply(QByteArray(12, '\1')).has_value());
    EXPECT_EQ(parseFirmwareInfoReply(hexBytes("2C 01 02 00 04 05 06 07 08 09 0A 0B 0C FF")),
              (FirmwareInfoReply{300, 2, 0x07060504, 0x0908, 0x0C}));
    EXPECT_EQ(parseDeviceVersionReply(hexBytes("01 2C 01 00 00 07")), (DeviceVersionReply{1, 300, 0, 7}));
    EXPECT_FALSE(parseDeviceVersionReply(hexBytes("01 2C 01 00 00")).has_value());
    EXPECT_EQ(KeyboardConfig::fromReply(hexBytes("64 2C 01 00 00 05")), (KeyboardConfig{100, 300, 5}));
}

KeyboardMappingInfo namedDefault()
{
    KeyboardMappingInfo info = KeyboardMappingInfo::defaultConfig();
    info.profileName = QByteArray(32, 'n');
    return info;
}

TEST(KeyboardProfile, DefaultBlockBytes)
{
    const QByteArray block = namedDefault().toBytes();
    ASSERT_EQ(block.size(), 1532);
    EXPECT_EQ(block.mid(1480, 8), hexBytes("00 02 01 00 2C 01 00 00"));
    EXPECT_EQ(block.mid(1488),
              hexBytes("FF 01 FF A5 00  FF 03  FF 03 00  FF 03 01 FF A5 00  FF 03 01 FF A5 00"
                       "FF 03 01 00 00 00 FF A5 00  FF 03 64 01 00 00 00 FF A5 00  00 00 00"));
    EXPECT_EQ(quint8(block.at(KeyboardMappingInfo::enableOffset)), 0);
    EXPECT_EQ(KeyboardMappingInfo::ledCustomEnableOffset, 1529);
    EXPECT_EQ(KeyboardMappingInfo::fromBytes(block), namedDefault());
}

TEST(KeyboardProfile, BlockIsAlwaysWhole)
{
    struct Case {
        QByteArray name;
        QByteArray stored; // the 32 name bytes
    } cases[] = {
        {QByteArray(), QByteArray(32, '\0')},
        {"abc", QByteArray("abc").leftJustified(32, '\0')},
        {QByteArray(40, 'x'), QByteArray(32, 'x')},
        // 31 ASCII bytes and a 3-byte character: the character is not split.
        {QByteArray(31, 'a') + QString::fromUtf8("键").toUtf8(), QByteArray(31, 'a') + '\0'},
        {QByteArray(30, 'a') + QString::fromUtf8("é").toUtf8() + "z", QByteArray(30, 'a') + QString::fromUtf8("é").toUtf8()},
    };
    for (const Case &c : cases) {
        KeyboardMappingInfo info;
        info.profileName = c.name;
        const QByteArray block = info.toBytes();
        ASSERT_EQ(block.size(), 1532);
        EXPECT_EQ(block.mid(4, 32), c.stored);
        EXPECT_EQ(block.mid(1480), KeyboardMappingInfo{}.toBytes().mid(1480));
    }
}

TEST(KeyboardProfile, DecodingRules)
{
    QByteArray block = namedDefault().toBytes();
    EXPECT_FALSE(KeyboardMappingInfo::fromBytes(block.left(1531)).has_value());
    EXPECT_EQ(KeyboardMappingInfo::fromBytes(block + QByteArray(68, '\x7F')), namedDefault());

    // Entry 3: key code from its first byte only; entry 4: a type above 6.
    block.replace(KeyboardMappingInfo::mappingOffset(3), 12, hexBytes("05 01 00 00 E8 00 00 00 03 00 00 00"));
    block.replace(KeyboardMappingInfo::mappingOffset(4), 12, hexBytes("09 00 00 00 34 12 00 00 07 00 00 00"));
    const auto info = KeyboardMappingInfo::fromBytes(block);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->keyboardMappings[3], (KeyboardMapping{5, 0xE8, 3}));
    EXPECT_EQ(info->keyboardMappings[4], (KeyboardMapping{9, 0x1234, 0}));

    EXPECT_EQ(KeyboardMapping::fromReply(hexBytes("FF 05 01 00 00 02 00 00 00 04 00 00 00"), 1),
              (KeyboardMapping{261, 2, 4}));
    EXPECT_FALSE(KeyboardMapping::fromReply(QByteArray(12, '\0'), 1).has_value());
    EXPECT_EQ(keyboardMappingTypeTitle(2), QStringLiteral("按键"));
    EXPECT_EQ(keyboardMappingTypeTitle(5), QStringLiteral("组合键"));
    EXPECT_FALSE(keyboardMappingTypeTitle(6).has_value());
    EXPECT_FALSE(keyboardMappingTypeFromRaw(7).has_value());
}

KeyboardMappingInfo randomProfile(QRandomGenerator &g)
{
    auto byte = [&] { return quint8(g.bounded(256)); };
    KeyboardMappingInfo p;
    p.flag = g.generate();
    p.profileName = QByteArray(32, '\0');
    for (char &c : p.profileName)
        c = char(byte());
    p.enable = byte();
    p.fnLock = byte();
    p.sleep_time_minute = byte();
    p.leds_sleep_time_minute = byte();
    for (KeyboardMapping &m : p.keyboardMappings)
        m = {byte(), g.generate(), quint32(g.bounded(7))};
    p.fast_setting = byte();
    p.volumeLv = byte();
    p.currentColorTheme = byte();
    p.placeHold3 = byte();
    p.ledsSleep = g.generate();
    p.singleTheme = {byte(), byte(), {byte(), byte(), byte()}};
    p.loopTheme = {byte(), byte()};
    p.colorRippleTheme = {byte(), byte(), byte()};
    p.breathingTheme = {byte(), byte(), byte(), {byte(), byte(), byte()}};
    p.rippleTheme = {byte(), byte(), byte(), {byte(), byte(), byte()}};
    p.keyResonanceTheme = {byte(), byte(), byte(), {byte(), byte(), byte()}, {byte(), byte(), byte()}};
    p.starlightTheme = {byte(), byte(), byte(), byte(), {byte(), byte(), byte()}, {byte(), byte(), byte()}};
    p.led_custom_enable = byte();
    p.placeHold4 = byte();
    p.placeHold5 = byte();
    return p;
}

TEST(KeyboardProfile, RandomProfilesRoundTripThroughBytesAndJson)
{
    QRandomGenerator g(27);
    for (int i = 0; i < 50; ++i) {
        const KeyboardMappingInfo p = randomProfile(g);
        EXPECT_EQ(KeyboardMappingInfo::fromBytes(p.toBytes()), p);
        const auto json = QJsonDocument::fromJson(p.jsonString()).object();
        EXPECT_EQ(KeyboardMappingInfo::fromJson(json), p);
    }
}

TEST(KeyboardProfile, JsonNeedsEveryKey)
{
    const QJsonObject full = namedDefault().toJson();
    const QStringList keys = full.keys();
    for (const char *key : {"flag", "profileName", "enable", "fnLock", "sleep_time_minute", "leds_sleep_time_minute",
                            "keyboardMappings", "fast_setting", "volumeLv", "currentColorTheme", "placeHold3",
                            "ledsSleep", "singleTheme", "loopTheme", "colorRippleTheme", "breathingTheme",
                            "rippleTheme", "keyResonanceTheme", "starlightTheme", "led_custom_enable", "placeHold4",
                            "placeHold5"}) {
        ASSERT_TRUE(keys.contains(QLatin1String(key))) << key;
        QJsonObject missing = full;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(KeyboardMappingInfo::fromJson(missing).has_value()) << key;
    }
    EXPECT_EQ(keys.size(), 22);
    // A nested record missing a key.
    QJsonObject nested = full;
    QJsonObject star = nested.value(QStringLiteral("starlightTheme")).toObject();
    star.remove(QStringLiteral("echoColor"));
    nested.insert(QStringLiteral("starlightTheme"), star);
    EXPECT_FALSE(KeyboardMappingInfo::fromJson(nested).has_value());
}

TEST(KeyboardRecords, LightRecords)
{
    EXPECT_EQ(LedBreathingTheme{}.toBytes(), hexBytes("FF 03 01 FF A5 00"));
    EXPECT_EQ(ledThemeTypeFromRaw(7), LED_THEME_TYPE::RIPPLE);
    EXPECT_FALSE(ledThemeTypeFromRaw(8).has_value());
    EXPECT_EQ(tamskLedThemeTypeFromRaw(4), Tamsk_LED_THEME_TYPE::BREATHING);
    EXPECT_FALSE(tamskLedThemeTypeFromRaw(6).has_value());
    EXPECT_EQ(int(LED_THEME_TYPE::BREATHING), 6);
}

TEST(KeyboardRecords, CustomColourBlockBySizeOfEdition)
{
    struct Case {
        PavlinType edition;
        qsizetype block;
        qsizetype colours;
    } cases[] = {
        {PavlinType::K_Xbox, 283, 273},
        {PavlinType::K_NorrowKB, 226, 216},
        {PavlinType::K_France, 286, 276},
        {PavlinType::K_TamskKB, 286, 276},
    };
    for (const Case &c : cases) {
        QByteArray block(c.block, '\0');
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i);
        EXPECT_EQ(LEDCustomTheme::blockSize(c.edition), c.block);
        const auto theme = parseCustomColorBlock(block, c.edition);
        ASSERT_TRUE(theme);
        EXPECT_EQ(theme->color.size(), c.colours);
        EXPECT_EQ(theme->isDone, quint8(c.block - 1));
        EXPECT_EQ(theme->number, 4);
        EXPECT_EQ(theme->toBytes(c.edition), block);
        EXPECT_FALSE(parseCustomColorBlock(block.left(c.block - 1), c.edition).has_value());
        EXPECT_EQ(LEDCustomTheme::fromJson(theme->toJson()), *theme);
    }
}

TEST(KeyboardRecords, MacroBitsAndHeaders)
{
    struct Case {
        quint8 code;
        QList<int> bits;
    } cases[] = {{0, {}}, {0x05, {0, 2}}, {0xFF, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const Case &c : cases) {
        KeyboardMacrosInfo m;
        m.macroKeyCode = c.code;
        EXPECT_EQ(m.macroKeyBits(), c.bits);
    }
    const auto h = CustomHeader_Marrin::fromBytes(hexBytes("05 00 00 00 10 00 34 12 00 10 00 00 00 00 01 00"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->cmd, 5);
    EXPECT_EQ(h->cmdParams, 0);
    EXPECT_EQ(h->len, 16);
    EXPECT_EQ(h->crc16, 0x1234);
    EXPECT_EQ(h->totalLen, 4096u);
    EXPECT_EQ(h->offset, 65536u);
    EXPECT_FALSE(CustomHeader_Marrin::fromBytes(QByteArray(15, '\0')).has_value());
}

TEST(KeyboardEdition, DeviceCodesChooseTheEdition)
{
    struct Case {
        int code;
        PavlinType type;
        const char *abxy;
    } cases[] = {
        {2, PavlinType::K_Xbox, "pavlinabxy"},     {8, PavlinType::K_Xbox, "pavlinabxy"},
        {119, PavlinType::K_Xbox, "pavlinabxy"},   {0, PavlinType::K_Xbox, "pavlinabxy"},
        {3, PavlinType::K_Special1, nullptr},      {4, PavlinType::K_Special2, nullptr},
        {5, PavlinType::K_Blue, "kb_blue_abxy"},   {6, PavlinType::K_France, "pavlinabxy"},
        {7, PavlinType::K_Spain, "pavlinabxy"},    {120, PavlinType::K_TamskKB, "pavlinabxy"},
        {1000, PavlinType::K_NorrowKB, "pavlinabxy"}, {1001, PavlinType::K_NorrowKB, "pavlinabxy"},
        {KeyBoardType::ukDeviceCode, PavlinType::K_UK, "pavlinabxy"},
        {KeyBoardType::germanDeviceCode, PavlinType::K_Germany, "pavlinabxy"},
    };
    KeyBoardType &kb = KeyBoardType::shared();
    for (const Case &c : cases) {
        kb.configure(c.code);
        EXPECT_EQ(kb.type, c.type) << c.code;
        if (c.abxy)
            EXPECT_EQ(kb.abxyImg, QString::fromLatin1(c.abxy)) << c.code;
    }
    kb.configure(2);
    EXPECT_EQ(kb.titleKey, QStringLiteral("Pavlin Tarvo 机械键盘（Xbox 版）"));
    kb.configure(1000);
    const QString first = kb.titleKey;
    kb.configure(1001);
    EXPECT_NE(kb.titleKey, first);
    kb.configure(0);
}

TEST(KeyboardEdition, LayoutTableOfEdition)
{
    EXPECT_EQ(layoutTableFor(PavlinType::K_UK), KeyLayoutTable::UK);
    EXPECT_EQ(layoutTableFor(PavlinType::K_France), KeyLayoutTable::French);
    EXPECT_EQ(layoutTableFor(PavlinType::K_Blue), KeyLayoutTable::Standard);
    EXPECT_EQ(layoutTableFor(PavlinType::K_NorrowKB), KeyLayoutTable::Standard);
}

} // namespace
