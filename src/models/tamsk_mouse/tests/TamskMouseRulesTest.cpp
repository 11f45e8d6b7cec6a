// The Tamsk mouse pages' arithmetic and tables as vectors.

#include "models/tamsk_mouse/STamskMouseConfigVC.h"
#include "models/tamsk_mouse/STamskMousePageRules.h"
#include "models/tamsk_mouse/STamskMousePanels.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyboardEnums.h"
#include "macro/MacroDataManager.h"
#include "platform/Localizer.h"

#include <gtest/gtest.h>

namespace {

namespace R = STamskMouseRules;

const MousePageRules::DpiScale &tamskScale() { return KTamskMouseSlider::tamskScale(); }

TEST(TamskMouseSlider, PositionGivesItsDpiOnTheTwoPartScale)
{
    // The first two thirds of the track cover 0 to 4000 and the last third covers 4000 to 12000.
    // So 0.7 is a tenth into the upper part, 4000 + 800 = 4800. Results land on steps of 50: 0.66
    // works out at 3960 and gives 3950. Positions outside 0 to 1 are held to the ends, and the
    // lowest result is 50, even at 0.
    const struct {
        double p;
        int dpi;
    } cases[] = {{0, 50},         {1.0 / 6, 1000}, {0.66, 3950}, {2.0 / 3, 4000}, {0.7, 4800},
                 {5.0 / 6, 8000}, {0.99, 11750},   {1, 12000},   {-0.5, 50},      {1.5, 12000},
                 {0.001, 50},     {0.5, 3000}};
    for (const auto &c : cases)
        EXPECT_EQ(MousePageRules::positionToDpi(c.p, tamskScale()), c.dpi) << c.p;
}

TEST(TamskMouseSlider, StoredDpiPutsTheKnobWhereItsValueLies)
{
    // This isn't an exact inverse at the low end: position 0 reads as 50, yet 50 sits at 50 / 4000
    // * 2 / 3 = 1/120. A stored 26000 is beyond the scale and puts the knob at the far end, while
    // 0 stays at the start.
    const struct {
        int dpi;
        double p;
    } cases[] = {{4000, 2.0 / 3}, {8000, 5.0 / 6}, {12000, 1.0}, {50, 1.0 / 120}, {1200, 1200.0 / 4000 * 2 / 3},
                 {26000, 1.0},    {0, 0}};
    for (const auto &c : cases)
        EXPECT_NEAR(MousePageRules::dpiToPosition(c.dpi, tamskScale()), c.p, 1e-9) << c.dpi;
    // The marks stand at each sixth and read back as their own values.
    const QList<int> marks = tamskScale().marks;
    ASSERT_EQ(marks, (QList<int>{50, 1000, 2000, 3000, 4000, 8000, 12000}));
    for (int i = 0; i < marks.size(); ++i)
        EXPECT_EQ(MousePageRules::positionToDpi(i / 6.0, tamskScale()), marks[i]) << i;
}

TEST(TamskMouseSlider, EnterTakesAStepOfFiftyWithinTheSensorsRange)
{
    // Typed values drop to the step below instead of going to the nearest one: 1234 becomes 1200,
    // though 1250 is closer. Empty, non-numeric and negative text all end at the minimum of 50.
    const struct {
        const char *text;
        int dpi;
    } cases[] = {{"1234", 1200}, {"30", 50}, {"", 50}, {"abc", 50}, {"-400", 50},
                 {"+800", 800},  {"99999", 12000}, {"12049", 12000}};
    for (const auto &c : cases)
        EXPECT_EQ(MousePageRules::enteredDpi(QString::fromLatin1(c.text), tamskScale()), c.dpi) << c.text;
    // As typed, the field keeps its leading number, at most 26000.
    EXPECT_EQ(MousePageRules::typedNumber(QStringLiteral("30000")), QStringLiteral("26000"));
    EXPECT_EQ(MousePageRules::typedNumber(QStringLiteral("12a3")), QStringLiteral("12"));
}

TEST(TamskMouseRates, StoredRateShowsItsCell)
{
    // A rate without a cell of its own, such as 125, 0 or 2000, falls back to the first cell, so a
    // selection always exists for these values.
    const struct {
        quint16 rate;
        int index;
    } cases[] = {{250, 0}, {500, 1}, {1000, 2}, {125, 0}, {0, 0}, {2000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(R::rateIndexOf(c.rate), c.index) << c.rate;
    EXPECT_EQ(R::rateAt(0), 250);
    EXPECT_EQ(R::rateAt(1), 500);
    // An index past the last cell gives the last rate.
    EXPECT_EQ(R::rateAt(5), 1000);
    // Wheel speed drops its fraction and stops at 14.
    EXPECT_EQ(R::wheelSpeedOf(7.9), 7);
    EXPECT_EQ(R::wheelSpeedOf(20), 14);
}

// The expected titles are Chinese and the Localizer is one shared instance, so the language is set
// before each test and put back to English afterwards; otherwise later tests would see Chinese
// text.
class TamskMouseTitles : public ::testing::Test
{
protected:
    void SetUp() override { Localizer::instance()->setLanguage(QStringLiteral("zh-Hans")); }
    void TearDown() override { Localizer::instance()->setLanguage(QStringLiteral("en")); }
};

TEST_F(TamskMouseTitles, AssignmentIsCalledByItsKind)
{
    MacroDataModel macro;
    macro.name = QStringLiteral("Burst");
    macro.mapping = 0x42;
    // Macro titles are looked up in the shared store, so the macro has to be saved before the
    // cases run.
    MacroDataManager::shared().saveMacros({macro}, MacroDeviceType::STamskMouse);
    // The type selects which table the mapping is looked up in, and a value not found there gets
    // that type's general title. Thus 0x77 is titled as multimedia under type 2 but as a shortcut
    // under type 5, and macro 0x43, which isn't saved, gets the plain macro title. With type 0 the
    // key index decides instead, and index 5 reads as disabled. Types 6 and 9 both read as other.
    const struct {
        quint32 mapping;
        quint32 type;
        int key;
        QString title;
    } cases[] = {
        {0, 0, 0, QStringLiteral("主键")},
        {0, 0, 1, QStringLiteral("次键")},
        {0, 0, 2, QStringLiteral("中键")},
        {0, 0, 5, QStringLiteral("禁用")},
        {0x04, 1, 1, QStringLiteral("A")},
        {0xF4, 1, 1, QStringLiteral("按键")},
        {0xE9, 3, 1, mouseShortKeyTitle(MouseShortKey(1))},
        {0x10, 3, 1, QStringLiteral("鼠标功能")},
        {0x1E8, 3, 1, QStringLiteral("鼠标功能")},
        {0x42, 4, 2, QStringLiteral("Burst")},
        {0x43, 4, 2, QStringLiteral("宏")},
        {0xCD, 2, 1, QStringLiteral("播放/暂停")},
        {0x77, 2, 1, QStringLiteral("多媒体")},
        {0x77, 5, 1, QStringLiteral("快捷键")},
        {0, 6, 1, QStringLiteral("其他")},
        {0, 9, 1, QStringLiteral("其他")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(R::titleForMapping(c.mapping, c.type, c.key), c.title) << c.mapping << " " << c.type;
    // Saving an empty list clears the shared store, so the macro doesn't reach other tests.
    MacroDataManager::shared().saveMacros({}, MacroDeviceType::STamskMouse);
}

TEST_F(TamskMouseTitles, TenCategoriesAndOnlyFunctionsThatCanBeWritten)
{
    EXPECT_EQ(R::categoryTitles(),
              (QStringList{QStringLiteral("默认"), QStringLiteral("字母数字"), QStringLiteral("功能"),
                           QStringLiteral("数字键盘"), QStringLiteral("导览"), QStringLiteral("辅助按键"),
                           QStringLiteral("符号"), QStringLiteral("鼠标功能"), QStringLiteral("快捷键"),
                           QStringLiteral("禁用")}));
    for (qint64 bit : R::categories()) {
        SCOPED_TRACE(bit);
        // Categories and titles are matched by index, so both lists must keep the same order.
        const QString category = R::categoryTitles().at(R::categories().indexOf(bit));
        // Every function on offer must resolve to a mapping, or picking it would leave nothing to
        // write.
        for (const QString &f : R::functionsOf(bit))
            EXPECT_TRUE(R::mappingOf(category, f).has_value()) << f.toStdString();
    }
    EXPECT_TRUE(R::functionsOf(256).contains(QStringLiteral("播放/暂停")));
    const auto play = R::mappingOf(QStringLiteral("快捷键"), QStringLiteral("播放/暂停"));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->mappingType, quint32(KeyboardMappingType::mappingMKey));
    // The disabled and default categories resolve without a function name.
    const auto disabled = R::mappingOf(QStringLiteral("禁用"), QString());
    ASSERT_TRUE(disabled);
    EXPECT_EQ(disabled->mapping, 0xF3u);
    const auto byDefault = R::mappingOf(QStringLiteral("默认"), QString());
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(byDefault->mappingType, 0u);
    // A category outside the ten gives no value, even with an empty function name.
    EXPECT_FALSE(R::mappingOf(QStringLiteral("灯光快捷键"), QString()));
}

TEST(TamskMouseLayout, ThreeButtonsBesideThePictureByHand)
{
    const MouseKeyLayoutDeclaration d = STamskMouseKeyLayoutManager::declaration();
    EXPECT_EQ(d.buttonCount, 3);
    // Changing hands swaps the columns of buttons 0 and 1, while button 2 stays in the left column
    // for both. The y of each line end equals its row.
    const struct {
        int position;
        HandMode hand;
        bool right;
        int row;
        QPointF run;
    } cases[] = {
        {0, HandMode::rightHand, false, 18, {148, 18}}, {1, HandMode::rightHand, true, 18, {148, 18}},
        {2, HandMode::rightHand, false, 57, {194, 57}}, {0, HandMode::leftHand, true, 18, {148, 18}},
        {1, HandMode::leftHand, false, 18, {148, 18}},  {2, HandMode::leftHand, false, 57, {194, 57}},
    };
    for (const auto &c : cases) {
        // Puts position and hand into one number, so a failing case can be told from the trace.
        SCOPED_TRACE(c.position * 10 + int(c.hand));
        const MouseKeySpot spot = d.spot(c.hand, c.position);
        EXPECT_EQ(spot.rightColumn, c.right);
        // With the top offset added, a label lies 49 below its row: 18 gives 67 and 57 gives 106.
        EXPECT_EQ(spot.labelRow + MouseKeyLayoutManager::topOffset, c.row == 18 ? 67 : 106);
        EXPECT_EQ(spot.lineEnd, c.run);
        EXPECT_EQ(spot.bendPoint, QPointF());
    }
}

TEST(TamskMouseProfileBlock, ShortBlockGivesTheDefaultAndNamesShowWhatTheMouseHolds)
{
    const STamskMouseStruct def = STamskMouseStruct::defaultConfig();
    // Comparing the serialised blocks checks all 140 bytes at once. The filler is 0x07, so a
    // partial read of the short input would show up as a difference.
    EXPECT_EQ(STamskMouseConfigVC::parseMouseConfig(QByteArray(139, '\x07')).toBytes(), def.toBytes());
    STamskMouseStruct named = def;
    // "H", an unpaired high surrogate, "i", an unpaired low surrogate.
    named.profileName = QByteArray::fromHex("0048D8000069DC00").leftJustified(32, '\0');
    QByteArray block = named.toBytes();
    block.append(QByteArray(10, '\x01')); // bytes past 140 are ignored
    const STamskMouseStruct parsed = STamskMouseConfigVC::parseMouseConfig(block);
    // Each unpaired surrogate becomes one U+FFFD while the letters around it survive, and the zero
    // padding adds nothing to the text.
    EXPECT_EQ(GlobalTool::utf16BigEndianString(parsed.profileName), QStringLiteral("H\uFFFDi\uFFFD"));
    // A mapping kind of 7 or more reads as none.
    STamskMouseStruct odd = def;
    odd.keyboardMappings[1].mappingType = 7;
    EXPECT_EQ(STamskMouseConfigVC::parseMouseConfig(odd.toBytes()).keyboardMappings[1].mappingType, 0u);
}

} // namespace
