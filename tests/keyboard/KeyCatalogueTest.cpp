#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "platform/Localizer.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using KC = KeyConfig;
using M = MapKeyboardType;

// The tests compare localisation keys: the Chinese table gives them back.
class KeyCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = Localizer::instance()->language();
        Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    }
    void TearDown() override { Localizer::instance()->setLanguage(previous); }
    QString previous;
};

TEST_F(KeyCatalogueTest, CodesMapExactlyBack)
{
    QSet<quint8> codes;
    for (int i = 0; i < keyConfigCount; ++i) {
        const KC key = *keyConfigAt(i);
        EXPECT_EQ(keyIndex(key), i);
        EXPECT_EQ(keyConfigFromRaw(quint8(key)), key);
        codes.insert(quint8(key));
    }
    EXPECT_EQ(codes.size(), keyConfigCount);
    struct Case {
        quint8 code;
        std::optional<KC> key;
    } cases[] = {{0x65, KC::k_Menu},   {0x64, KC::k_UkSpecial}, {0x80, KC::k_SuperB}, {0x81, KC::k_SuperA},
                 {0xF2, KC::k_Fn},     {0xF3, KC::k_None},      {0xF5, KC::k_Fn2},    {0xF4, std::nullopt},
                 {0x00, std::nullopt}, {0x66, std::nullopt},  {0x8A, std::nullopt}, {0xFF, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(keyConfigFromRaw(c.code), c.key) << int(c.code);
    EXPECT_FALSE(keyConfigAt(141).has_value());
}

TEST_F(KeyCatalogueTest, CategoriesAndImageNames)
{
    EXPECT_EQ(KeyType::title(512), QStringLiteral("灯光快捷键"));
    EXPECT_EQ(KeyType::title(1), QStringLiteral("默认"));
    for (qint64 none : {2048, 3, 0})
        EXPECT_FALSE(KeyType::title(none).has_value()) << none;
    EXPECT_EQ(KeyType::categoryList(), (QList<qint64>{1, 2, 4, 8, 16, 32, 64, 128, 256, 1024}));

    const QStringList names = keyBackgroundImageNames();
    ASSERT_EQ(names.size(), 141);
    EXPECT_EQ(names.at(0), QStringLiteral("k_f1_bg"));
    EXPECT_EQ(names.at(keyIndex(KC::kMINUS)), QStringLiteral("kminus_bg"));
    EXPECT_EQ(names.at(139), QStringLiteral("k_fn1_bg"));
    EXPECT_EQ(names.at(140), QStringLiteral("k_none_bg"));
}

TEST_F(KeyCatalogueTest, MatrixIndexAndSuperKeyBits)
{
    EXPECT_EQ(mapKeyboardTypeFromRaw(116), M::MAP_MAX);
    EXPECT_EQ(mapKeyboardTypeFromRaw(0), M::MAP_L_CTRL);
    EXPECT_FALSE(mapKeyboardTypeFromRaw(117).has_value());
    EXPECT_FALSE(mapKeyboardTypeFromRaw(-1).has_value());
    // From MAP_A on, the index is the HID usage plus 8.
    for (quint8 usage = 0x04; usage <= 0x63; ++usage)
        if (const auto key = keyConfigFromRaw(usage); key && *key != KC::k_NumDel && *key != KC::kNUMBER
                                                        && *key != KC::k_Pause)
            EXPECT_EQ(int(matrixIndexOf(*key)), usage + 8) << int(usage);

    struct Case {
        quint16 raw;
        std::optional<SuperFunctionKey> key;
    } cases[] = {{0x0010, SuperFunctionKey::bSlot2}, {0x0020, SuperFunctionKey::bSlot1},
                 {0x0100, SuperFunctionKey::ySlot2}, {0x0200, SuperFunctionKey::ySlot1},
                 {0x4000, SuperFunctionKey::Fn},     {0x0003, std::nullopt},
                 {0x0000, std::nullopt},             {0x8000, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(superFunctionKeyFromRaw(c.raw), c.key) << c.raw;
}

TEST_F(KeyCatalogueTest, CombinationsMouseAndLightShortcuts)
{
    struct Case {
        quint32 mapping; // bytes from the least significant
        std::optional<CombineKey> key;
    } cases[] = {
        {0x000006E3, CombineKey::CommandC},      {0x001DE1E3, CombineKey::CommandShiftZ},
        {0x000000E2, CombineKey::k_Media_mute}, {0x00E300CD, CombineKey::k_Media_PLAY_PAUSE},
        {0x00000000, std::nullopt},             {0x0000E2E3, std::nullopt},
        {0x01020304, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(combineKeyFromMapping(c.mapping), c.key) << c.mapping;
    EXPECT_EQ(combineKeyTitle(QByteArrayView("\xE3\x2C")), QStringLiteral("聚焦"));
    EXPECT_FALSE(combineKeyTitle(QByteArrayView("\xE3")).has_value());
    EXPECT_TRUE(combineKeyIsMedia(CombineKey::k_Media_VOL_DN));
    EXPECT_FALSE(combineKeyIsMedia(CombineKey::CommandC));

    EXPECT_EQ(mouseShortKeyCode(MouseShortKey::k_MOUSE_SCROLL_RIGHT_KEYS), 0xF1);
    EXPECT_EQ(mouseShortKeyForMapping(0x1234E9), MouseShortKey::k_MOUSE_MID_KEY);
    EXPECT_FALSE(mouseShortKeyForMapping(0xF2).has_value());
    EXPECT_EQ(quint8(KC::k_MOUSE_SCROLL_RIGHT_KEYS), mouseShortKeyCode(MouseShortKey::k_MOUSE_SCROLL_RIGHT_KEYS));

    EXPECT_EQ(lightShortKeyForMapping(0x0D000000), LightShortKey::k_OTHER_KEYS_LEDS_OPEN_CLOSE);
    EXPECT_EQ(lightShortKeyForMapping(0x05), LightShortKey::k_OTHER_KEYS_FN_F5);
    EXPECT_FALSE(lightShortKeyForMapping(0x0505).has_value());
}

TEST_F(KeyCatalogueTest, LayoutLookups)
{
    const KeyLayoutOptions symbols{true, 0};
    struct Case {
        const char *name;
        KeyLayoutTable table;
        KC key;
        KeyLayoutOptions options;
        KeyLayoutInfo expected;
    } cases[] = {
        {"space bar", KeyLayoutTable::Standard, KC::k_SpaceBar, {}, {16, {159, 252, 219, 34}, "Space", M::MAP_SPACE, 3}},
        {"right of the space bar", KeyLayoutTable::Standard, KC::k_rAlt, {},
         {32, {380, 252, 42, 34}, "Right Option", M::MAP_R_ALT, 8}},
        {"keypad period", KeyLayoutTable::Standard, KC::k_NumDel, {}, {8, {}, "Num .", M::MAP_DELETE, 1000}},
        {"pause", KeyLayoutTable::Standard, KC::k_Pause, {}, {16, {}, "", M::MAP_MAX, 1000}},
        {"68-key pause", KeyLayoutTable::Default, KC::k_Pause, {}, {16, {}, "Pause", M::MAP_PAUSE, 1000}},
        {"crossed pad key", KeyLayoutTable::Standard, KC::k_SuperB_P1, {},
         {1024, {110, 10, 80, 80}, QStringLiteral("超级按键5"), M::MAPPAD_B_P2, 1000}},
        {"uncrossed pad key", KeyLayoutTable::UK, KC::k_SuperB_P1, {},
         {1024, {110, 10, 80, 80}, QStringLiteral("超级按键5"), M::MAPPAD_B_P1, 1000}},
        {"symbol 3", KeyLayoutTable::Standard, KC::k_3, symbols, {66, {132, 111, 34, 34}, "#", M::MAP_3, 61}},
        {"UK symbol 3", KeyLayoutTable::UK, KC::k_3, symbols, {66, {132, 111, 34, 34}, "£", M::MAP_3, 62}},
        {"French symbol 3", KeyLayoutTable::French, KC::k_3, symbols, {66, {132, 111, 34, 34}, "3", M::MAP_3, 62}},
        {"French 3", KeyLayoutTable::French, KC::k_3, {}, {66, {132, 111, 34, 34}, "\"", M::MAP_3, 62}},
        {"German Z", KeyLayoutTable::German, KC::k_Z, {}, {2, {104, 217, 34, 34}, "Y", M::MAP_Y, 17}},
        {"French A", KeyLayoutTable::French, KC::k_A, {}, {2, {88, 182, 34, 34}, "Q", M::MAP_Q, 30}},
        {"French M", KeyLayoutTable::French, KC::k_M, {}, {2, {406, 182, 34, 34}, "M", M::MAP_M, 39}},
        {"French semicolon", KeyLayoutTable::French, KC::kSEMICOLON, {},
         {64, {317, 217, 34, 34}, "?VV,", M::MAP_SEMICOLON, 23}},
        {"ISO Enter", KeyLayoutTable::Spanish, KC::k_Enter, {}, {16, {513, 146, 38, 70}, "Enter", M::MAP_ENTER, 55}},
        {"ISO Caps", KeyLayoutTable::UK, KC::k_CapsLock, {}, {32, {24, 182, 61, 34}, "Caps Lock", M::MAP_CAPITAL, 29}},
        {"68-key Option, model 0", KeyLayoutTable::Default, KC::k_Alt, {},
         {32, {128, 238, 42, 32}, "Option", M::MAP_L_ALT, 2}},
        {"68-key Option, model 1", KeyLayoutTable::Default, KC::k_Alt, {false, 1},
         {32, {128, 238, 42, 32}, "Command", M::MAP_L_WIN, 1}},
        {"68-key F5", KeyLayoutTable::Default, KC::k_F5, {}, {4, {}, "F5", M::MAP_F5, 80}},
        {"68-key FN2", KeyLayoutTable::Default, KC::k_Fn2, {}, {2048, {642, 75, 32, 32}, "FN2", M::MAP_MAX, 71}},
        {"68-key right Ctrl", KeyLayoutTable::Default, KC::k_rCtrl, {}, {32, {}, "Right Ctrl", M::MAP_R_CTRL, 1000}},
        {"compact super A", KeyLayoutTable::Compact, KC::k_SuperA, {},
         {1024, {466, 252, 41, 32.6}, QStringLiteral("超级按键1"), M::MAP_SUPER_A, 9}},
        {"compact Esc", KeyLayoutTable::Compact, KC::k_Esc, {}, {16, {27, 70, 32.6, 32.6}, "Esc", M::MAP_ESC, 75}},
        {"compact pad key", KeyLayoutTable::Compact, KC::k_SuperA_P1, {}, {}},
        {"68-key keypad", KeyLayoutTable::Default, KC::k_Num5, {}, {}},
        {"F13", KeyLayoutTable::German, KC::k_F13, {}, {4, {}, "F13", M::MAP_MAX, 1000}},
        {"Fn2 of the standard table", KeyLayoutTable::Standard, KC::k_Fn2, {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyLayoutInfo(c.table, c.key, c.options), c.expected) << c.name;
    EXPECT_EQ(keyLayoutInfoAt(KeyLayoutTable::Standard, 141), KeyLayoutInfo{});
}

// Drawn keys have a position of their own, except the shares each picture
// (listed in catalogue order)
// has; the positions of a picture run without gaps but those it leaves.
TEST_F(KeyCatalogueTest, PositionsAreUniqueButForTheShares)
{
    struct Case {
        KeyLayoutTable table;
        QList<QList<KC>> shares;
        QList<int> unused;
        int last;
    } cases[] = {
        {KeyLayoutTable::Standard, {}, {}, 90},
        {KeyLayoutTable::Compact, {}, {}, 90},
        {KeyLayoutTable::UK, {{KC::k_G, KC::k_H}, {KC::kSLASH, KC::k_rShift}}, {16, 27, 34}, 91},
        {KeyLayoutTable::German, {{KC::k_G, KC::k_H}, {KC::kSLASH, KC::k_rShift}}, {16, 27, 34}, 91},
        {KeyLayoutTable::French, {{KC::k_G, KC::k_H}, {KC::kSLASH, KC::k_rShift}}, {16, 27, 34}, 91},
        {KeyLayoutTable::Spanish, {{KC::k_G, KC::k_H}, {KC::kSLASH, KC::k_rShift}}, {16, 27, 34}, 91},
        {KeyLayoutTable::Default, {{KC::k_U, KC::k_Y}}, {49, 72, 73, 74}, 87},
    };
    for (const Case &c : cases) {
        QHash<int, QList<KC>> byPosition;
        for (const auto &e : keyCatalogue()) {
            const int p = keyLayoutInfo(c.table, e.key).position;
            if (p != KeyLayoutInfo::noPosition)
                byPosition[p].append(e.key);
        }
        for (auto it = byPosition.cbegin(); it != byPosition.cend(); ++it)
            if (it->size() > 1)
                EXPECT_TRUE(c.shares.contains(*it)) << int(c.table) << " position " << it.key();
        for (int p = 0; p <= c.last; ++p) {
            const bool skipped = (p >= 4 && p <= 7) || c.unused.contains(p);
            EXPECT_EQ(byPosition.contains(p), !skipped) << int(c.table) << " position " << p;
        }
        EXPECT_FALSE(byPosition.contains(c.last + 1)) << int(c.table);
    }
}

} // namespace
