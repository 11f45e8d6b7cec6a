#include "device/FirmwareVersion.h"
#include "device/GamepadCustomCommand.h"
#include "device/GamepadEnums.h"

#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(GamepadEnums, FromRawValue)
{
    struct Case {
        const char *name;
        std::optional<qint64> got;
        std::optional<qint64> expected;
    };
    const auto raw = [](auto opt) -> std::optional<qint64> {
        if (!opt)
            return std::nullopt;
        return qint64(rawValue(*opt));
    };
    const std::vector<Case> cases = {
        {"KeyMap 0x80000", raw(keyMapFromRaw(0x80000)), std::nullopt},
        {"KeyMap 0x80000000", raw(keyMapFromRaw(0x80000000LL)), std::nullopt},
        {"KeyMap 0x20000000", raw(keyMapFromRaw(0x20000000)), std::nullopt},
        {"KeyMap 227", raw(keyMapFromRaw(227)), 227},
        {"KeyMap 0", raw(keyMapFromRaw(0)), 0},
        {"KeyMap P3", raw(keyMapFromRaw(0x200000)), 0x200000},
        {"KeyMap -1", raw(keyMapFromRaw(-1)), std::nullopt},
        {"GamepadMode 7", raw(gamepadModeFromRaw(7)), std::nullopt},
        {"GamepadMode 99", raw(gamepadModeFromRaw(99)), std::nullopt},
        {"GamepadMode 100", raw(gamepadModeFromRaw(100)), 100},
        {"GamepadMode 65636", raw(gamepadModeFromRaw(65636)), std::nullopt},
        {"GpMapKey 22", raw(gpMapKeyFromRaw(22)), 22},
        {"GpMapKey 23", raw(gpMapKeyFromRaw(23)), std::nullopt},
        {"GpMapKey -1", raw(gpMapKeyFromRaw(-1)), std::nullopt},
        {"ConfigSlotState 6", raw(configSlotStateFromRaw(6)), 6},
        {"ConfigSlotState 7", raw(configSlotStateFromRaw(7)), std::nullopt},
        {"command 0x0016", raw(gamepadCustomCommandFromRaw(0x0016)), 0x0016},
        {"command 0x0017", raw(gamepadCustomCommandFromRaw(0x0017)), std::nullopt},
        {"command 0", raw(gamepadCustomCommandFromRaw(0)), std::nullopt},
        {"command 0x0126", raw(gamepadCustomCommandFromRaw(0x0126)), 0x0126},
        {"command 0x0127", raw(gamepadCustomCommandFromRaw(0x0127)), std::nullopt},
        {"command 0x0107", raw(gamepadCustomCommandFromRaw(0x0107)), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_EQ(keyMapFromRaw(227), KeyMap::K_KeyNull);
    EXPECT_EQ(gamepadModeFromRaw(100), GamepadMode::none);
    EXPECT_EQ(gpMapKeyFromRaw(22), GpMapKey::mapKeyMax);
    EXPECT_EQ(configSlotStateFromRaw(6), ConfigSlotState::configSlotNone);
    EXPECT_EQ(gamepadCustomCommandFromRaw(0x0016), GamepadCustomCommand::CUSTOM_ADVANCE_CONFIG_ENABLE_CMD);
}

// Declaration order is the order of the case lists; codes are unique.
TEST(GamepadEnums, CaseListsInDeclarationOrder)
{
    EXPECT_EQ(allKeyMaps()[27], KeyMap::K_P3);
    EXPECT_EQ(allKeyMaps().back(), KeyMap::K_Joy_Down_y);
    EXPECT_EQ(allGamepadModes().back(), GamepadMode::none);
    EXPECT_EQ(allGpMapKeys()[12], GpMapKey::mapKeyStar);
    EXPECT_EQ(allConfigSlotStates()[4], ConfigSlotState::configSlotScroll);
    const auto &commands = allGamepadCustomCommands();
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(rawValue(commands[i]), i + 1);
    EXPECT_EQ(commands[1], GamepadCustomCommand::customReadDataCmd);
    QSet<qint64> codes;
    for (KeyMap k : allKeyMaps())
        codes.insert(rawValue(k));
    EXPECT_EQ(codes.size(), 39);
    QSet<quint16> commandCodes;
    for (GamepadCustomCommand c : commands)
        commandCodes.insert(rawValue(c));
    EXPECT_EQ(commandCodes.size(), 37);
}

TEST(FirmwareVersion, Parse)
{
    const auto v = parseFirmwareVersion(hexBytes("7B 00 02 00 05 00"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, (FirmwareVersion{123, 2, 0, 5}));
    EXPECT_EQ(parseFirmwareVersion(hexBytes("34 12 00 AA CD AB FF")), (FirmwareVersion{0x1234, 0, 0xAA, 0xABCD}));
    EXPECT_FALSE(parseFirmwareVersion(hexBytes("7B 00 02 00 05")).has_value());
    EXPECT_FALSE(parseFirmwareVersion(QByteArray()).has_value());
}

TEST(FirmwareVersion, Text)
{
    const QString label = L(QString::fromUtf8("当前固件版本"));
    struct Case {
        FirmwareVersion version;
        const char *suffix;
    };
    const std::vector<Case> cases = {
        {{123, 0, 0, 0}, "V1.23"},
        {{100, 2, 0, 0}, "V1.00 beta 2"},
        {{5, 0, 0, 0}, "V0.05"},
        {{1005, 0, 7, 9}, "V10.05"},
        {{65535, 255, 0, 0}, "V655.35 beta 255"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firmwareVersionText(c.version), label + QLatin1String(c.suffix)) << c.suffix;
}
