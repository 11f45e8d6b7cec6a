/*
 * These tests check how a profile block of 12-byte key entries becomes the names shown for keys.
 * One group names single entries, another parses whole blocks into the tables of the shared
 * KeyClass, and the last takes its block from a keyboard read. KeyClass outlives each test, so the
 * tests set or overwrite the state they depend on before checking it.
 */
#include "PavlinKeyboardFixture.h"
#include "device/KeyboardHeld.h"

#include "device/ByteWriter.h"
#include "keyboard/KeyAssignmentNames.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"

namespace {

// Builds one entry in its stored order: key code, mapping, type.
QByteArray entry(quint32 keyCode, quint32 mapping, quint32 type)
{
    ByteWriter w;
    w.u32(keyCode);
    w.u32(mapping);
    w.u32(type);
    return w.result();
}

// A profile block with the given assignments at their matrix indexes.
QByteArray blockWith(const QList<std::tuple<int, quint32, quint32>> &assignments)
{
    KeyboardMappingInfo info;
    info.flag = 0x12345678; // not the stored flag: decoded all the same
    QByteArray block = info.toBytes();
    // Each replacement is as long as the 12 bytes it covers, so the offsets of later entries do
    // not move.
    for (const auto &[index, mapping, type] : assignments)
        block.replace(KeyboardMappingInfo::mappingOffset(index), 12, entry(quint32(index), mapping, type));
    return block;
}

int at(MapKeyboardType m) { return int(m); }

QString labelOf(KeyConfig k) { return keyInfoForIndex(k).label; }

TEST(PavlinConfigParser, NamesEachKindOfAssignment)
{
    const struct {
        const char *name;
        // Zero in every row, so the expected names come from mapping and type alone.
        quint32 entryKeyCode;
        quint32 mapping;
        quint32 type;
        QString want;
        bool symbol;
    } cases[] = {
        {"plain key", 0, quint32(KeyConfig::k_B), 1, labelOf(KeyConfig::k_B), false},
        {"k_None disables", 0, quint32(KeyConfig::k_None), 1, QStringLiteral("disable"), false},
        {"left Shift and =", 0, 0x2EE1, 1, QStringLiteral("+"), true},
        {"right Shift and A", 0, 0x04E5, 1, QStringLiteral("shiftCLick") + labelOf(KeyConfig::k_A), true},
        {"Shift alone", 0, 0xE1, 1, labelOf(KeyConfig(0xE1)), false},
        {"two Shift codes", 0, 0xE1E5, 1, QString(), false},
        {"media play/pause", 0, 0xCD, 2, combineKeyTitle(CombineKey::k_Media_PLAY_PAUSE), false},
        {"mouse key", 0, quint32(KeyConfig::k_C), 3, labelOf(KeyConfig::k_C), false},
        {"combination", 0, 0, 5, QString(), false},
        {"none", 0, 0x04, 0, QString(), false},
        {"type above 6", 0, 0x04, 7, QString(), false},
    };
    // In a two-key mapping the Shift code is the low byte: 0x2EE1 is 0xE1 (left Shift) with 0x2E
    // (=), named "+". 0xE1E5 holds two Shifts and no key to shift, so its name is empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is shared: without this reset, the true left by the "right Shift and A" row
        // could reach "Shift alone", which expects false.
        KeyClass::shared().isSymbol = false;
        const auto n = KeyNames::nameForAssignment(entry(c.entryKeyCode, c.mapping, c.type));
        EXPECT_EQ(n.name, c.want);
        EXPECT_FALSE(n.macro);
        EXPECT_EQ(KeyClass::shared().isSymbol, c.symbol);
    }
    const auto macro = KeyNames::nameForAssignment(entry(0, 4096, 4));
    EXPECT_EQ(macro.name, QStringLiteral("macro"));
    EXPECT_TRUE(macro.macro);
    // A combination packed into its mapping.
    const QByteArray codes = combineKeyCodes(CombineKey::CommandC);
    quint32 packed = 0;
    // The first code goes into the lowest byte, and four codes fill the mapping. The quint8 cast
    // stops a code such as 0xE3 from being sign-extended over the higher bytes.
    for (int i = 0; i < codes.size(); ++i)
        packed |= quint32(quint8(codes[i])) << (8 * i);
    EXPECT_EQ(KeyNames::nameForAssignment(entry(0, packed, 5)).name, combineKeyTitle(CombineKey::CommandC));
    // A lighting command.
    const quint8 light = lightShortKeyCode(LightShortKey::k_OTHER_KEYS_FN_F6);
    EXPECT_EQ(KeyNames::nameForAssignment(entry(0, light, 6)).name,
              lightShortKeyTitle(LightShortKey::k_OTHER_KEYS_FN_F6));
}

TEST_F(PavlinKeyboardTest, ParserRebuildsTheKeyTablesAndRefreshesThePage)
{
    // Z is not assigned in the block, so the exact comparisons below fail if old entries are
    // merged instead of cleared.
    KeyClass::shared().keyValue.insert(KeyConfig::k_Z, QStringLiteral("stale"));
    KeyClass::shared().macroKeyValue.insert(KeyConfig::k_Z, QStringLiteral("macro"));
    // Indexes 117 and 119 carry valid types but must add no key to either table.
    const QByteArray block = blockWith({{at(MapKeyboardType::MAP_A), quint32(KeyConfig::k_B), 1},
                                        {at(MapKeyboardType::MAP_C), 8192, 4},
                                        {117, quint32(KeyConfig::k_B), 1},
                                        {119, 0, 4}});
    int refreshed = 0;
    ASSERT_TRUE(PavlinConfigManager::parseConfigData(block, [&] { ++refreshed; }, &hub));
    EXPECT_EQ(refreshed, 1);
    const KeyClass &keys = KeyClass::shared();
    EXPECT_EQ(keys.keyValue, (QHash<KeyConfig, QString>{{KeyConfig::k_A, labelOf(KeyConfig::k_B)}}));
    EXPECT_EQ(keys.macroKeyValue, (QHash<KeyConfig, QString>{{KeyConfig::k_C, QStringLiteral("macro")}}));
    EXPECT_EQ(KeyboardHeld::shownProfile(&hub).flag, 0x12345678u);
    // The table holds only the word "macro"; the mapping 8192 itself stays in the profile kept for
    // the hub.
    EXPECT_EQ(KeyboardHeld::shownProfile(&hub).keyboardMappings[at(MapKeyboardType::MAP_C)].mapping, 8192u);

    // One byte short: nothing changes and no page is refreshed; without a
    // page the tables change all the same.
    EXPECT_FALSE(PavlinConfigManager::parseConfigData(blockWith({}).left(1531), [&] { ++refreshed; }));
    EXPECT_EQ(refreshed, 1);
    // Still C's macro from the first block.
    EXPECT_EQ(keys.macroKeyValue.size(), 1);
    EXPECT_TRUE(PavlinConfigManager::parseConfigData(blockWith({})));
    EXPECT_TRUE(keys.keyValue.isEmpty());
    EXPECT_TRUE(keys.macroKeyValue.isEmpty());
}

// The block read from the keyboard goes through the parser as it came.
TEST_F(PavlinKeyboardTest, ReadBlockFeedsTheParser)
{
    keyboard->setConfigBlock(blockWith({{at(MapKeyboardType::MAP_B), 0, 4}}));
    PavlinConfigManager reader(&hub);
    bool parsed = false;
    // A failed assertion inside the callback leaves only the callback; parsed then stays false and
    // the check after the wait reports it.
    ASSERT_TRUE(reader.readConfig([&](const PavlinConfigManager::ReadResult &r) {
        ASSERT_TRUE(r.has_value());
        parsed = PavlinConfigManager::parseConfigData(*r);
    }));
    // The result arrives through the callback while time advances, so parsed means nothing before
    // this.
    advance(1000);
    EXPECT_TRUE(parsed);
    // Type 4 makes B a macro key even with mapping 0.
    EXPECT_TRUE(KeyClass::shared().macroKeyValue.contains(KeyConfig::k_B));
}

} // namespace
