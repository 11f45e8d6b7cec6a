#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/LightKeyGrid.h"
#include "platform/Localizer.h"
#include "support/KeyPictureChecks.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

class LightKeyGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.resize(700, 260);
        grid.show();
        KeyboardCallbacks::install(KeyboardCallbacks::lightKeysChosenHandler, &grid,
                                   [this](const QList<KeyConfig> &keys) {
                                       reported = keys;
                                       ++reports;
                                   });
    }
    void TearDown() override { KeyboardCallbacks::lightKeysChosenHandler = {}; }

    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(type, at, grid.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, mods);
        QApplication::sendEvent(&grid, &e);
    }
    void click(KeyConfig key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF at = grid.keyRect(key).center();
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
    }
    void drag(QPointF from, QPointF to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::NoModifier);
    }

    LightKeyGrid grid{KeyLayoutTable::Standard, LEDCustomTheme::colourKeyCount(PavlinType::K_Xbox)};
    QList<KeyConfig> reported;
    int reports = 0;
};

// A click replaces the choice, a Ctrl-click (or a click while the
// keyboard's Windows key is held) adds or removes a key, a dragged rectangle
// chooses exactly the keys it meets, updated as it grows; each change is
// reported whole.
TEST_F(LightKeyGridTest, ClicksAndDragsChooseKeys)
{
    using K = KeyConfig;
    struct Step {
        const char *what;
        std::function<void()> act;
        QList<KeyConfig> chosen;
        int reports = 1;
    };
    const QRectF q = grid.keyRect(K::k_Q), e = grid.keyRect(K::k_E);
    const auto winKey = [&](bool held) { grid.handleKeyReport(LightKeyGrid::commandKeyIndex, 0, held); };
    const QList<Step> steps = {
        {"click A", [&] { click(K::k_A); }, {K::k_A}},
        {"click B", [&] { click(K::k_B); }, {K::k_B}},
        {"ctrl-click C", [&] { click(K::k_C, Qt::ControlModifier); }, {K::k_B, K::k_C}},
        {"ctrl-click B", [&] { click(K::k_B, Qt::ControlModifier); }, {K::k_C}},
        {"drag Q to E", [&] { drag(q.center(), e.center()); }, {K::k_Q, K::k_W, K::k_E}, 2},
        {"click Z", [&] { click(K::k_Z); }, {K::k_Z}},
        {"Win held, click X", [&] { winKey(true); click(K::k_X); }, {K::k_Z, K::k_X}},
        {"Win held, click Z", [&] { click(K::k_Z); }, {K::k_X}},
        {"another key released, click V", [&] { grid.handleKeyReport(4, 0, false); click(K::k_V); }, {K::k_X, K::k_V}},
        {"Win released, click C", [&] { winKey(false); click(K::k_C); }, {K::k_C}},
    };
    int expectedReports = 0;
    for (const Step &s : steps) {
        s.act();
        expectedReports += s.reports;
        EXPECT_EQ(grid.chosenKeys(), s.chosen) << s.what;
        EXPECT_EQ(reported, s.chosen) << s.what;
        EXPECT_EQ(reports, expectedReports) << s.what;
    }
    // A click beside every key changes nothing and reports nothing.
    send(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(reports, expectedReports);
}

// The LEDs of a key: its position, five from it for the space bar, none
// past the last LED (an absent key stands at 1000).
TEST_F(LightKeyGridTest, LedsOfKeys)
{
    KeyLayoutInfo info;
    struct Case {
        KeyConfig key;
        int position;
        int ledCount;
        QList<int> leds;
    };
    const QList<Case> cases = {
        {KeyConfig::k_A, 30, 91, {30}},
        {KeyConfig::k_SpaceBar, 80, 91, {80, 81, 82, 83, 84}},
        {KeyConfig::k_SpaceBar, 88, 91, {}},
        {KeyConfig::k_A, 1000, 92, {}},
        {KeyConfig::k_A, 91, 91, {}},
    };
    for (const Case &c : cases) {
        info.position = c.position;
        EXPECT_EQ(LightKeyGrid::ledsOf(c.key, info, c.ledCount), c.leds) << c.position;
    }
}

// Each key shows the colour of its LED (unlit LEDs black); colour data of
// any other length than three bytes per LED is ignored.
TEST_F(LightKeyGridTest, KeysShowTheirLedColours)
{
    const int led = keyInfoForIndex(KeyConfig::k_A).position;
    QByteArray colours(273, '\0');
    colours[3 * led] = char(0x12);
    colours[3 * led + 1] = char(0x34);
    colours[3 * led + 2] = char(0x56);
    grid.reloadKeyColors(colours);
    EXPECT_EQ(grid.keyColor(KeyConfig::k_A), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(grid.keyColorText(KeyConfig::k_A), QStringLiteral("#123456"));
    EXPECT_EQ(grid.keyColor(KeyConfig::k_B), QColor(Qt::black));
    EXPECT_EQ(grid.keyColorText(KeyConfig::k_B), QStringLiteral("#000000"));
    for (qsizetype wrong : {3, 272, 274, 276}) {
        grid.reloadKeyColors(QByteArray(wrong, '\x7F'));
        EXPECT_EQ(grid.keyColor(KeyConfig::k_A), QColor(0x12, 0x34, 0x56)) << wrong;
    }
    EXPECT_FALSE(grid.keys().isEmpty());
}

// The accessory pad keys are never on a light grid; the ISO editions number
// their LEDs by the UK positions.
TEST(LightKeyGridLayout, PadKeysAbsentAndIsoPositionsShared)
{
    const QList<KeyConfig> pads = {KeyConfig::k_SuperA_P1, KeyConfig::k_SuperA_P2, KeyConfig::k_SuperB_P1,
                                   KeyConfig::k_SuperB_P2, KeyConfig::k_SuperX_P1, KeyConfig::k_SuperX_P2,
                                   KeyConfig::k_SuperY_P1, KeyConfig::k_SuperY_P2};
    for (KeyLayoutTable table : {KeyLayoutTable::Standard, KeyLayoutTable::UK, KeyLayoutTable::German,
                                 KeyLayoutTable::French, KeyLayoutTable::Spanish}) {
        SCOPED_TRACE(int(table));
        const PavlinType edition = table == KeyLayoutTable::Standard ? PavlinType::K_Xbox : PavlinType::K_UK;
        LightKeyGrid grid(table, LEDCustomTheme::colourKeyCount(edition));
        for (KeyConfig pad : pads)
            EXPECT_FALSE(grid.keys().contains(pad));
        if (table == KeyLayoutTable::Standard)
            continue;
        // Position p lit: exactly the keys at UK position p show it.
        const int p = keyLayoutInfo(KeyLayoutTable::UK, KeyConfig::k_Q).position;
        QByteArray colours(grid.colourDataLength(), '\0');
        colours[3 * p] = char(0xFF);
        colours[3 * p + 1] = char(0x80);
        grid.reloadKeyColors(colours);
        for (KeyConfig key : grid.keys()) {
            const QList<int> leds = LightKeyGrid::ledsOf(key, keyLayoutInfo(KeyLayoutTable::UK, key), grid.ledCount());
            const bool lit = !leds.isEmpty() && leds.first() == p;
            EXPECT_EQ(grid.keyColorText(key), lit ? QStringLiteral("#ff8000") : QStringLiteral("#000000"))
                << keyConfigName(key).toStdString();
        }
    }
}

// Every keyboard's light grid drawn from the shared picture, in each of its
// layouts: each key once, apart from the others, its legend whole inside
// it, in both languages, at the size the pages give it and a smaller one.
TEST(LightKeyGridLayout, EveryKeyboardsKeysApartWithWholeLegends)
{
    struct Case {
        const char *keyboard;
        KeyLayoutTable table;
        PavlinType edition;
    };
    const Case cases[] = {
        {"Pavlin, standard", KeyLayoutTable::Standard, PavlinType::K_Xbox},
        {"Pavlin, UK", KeyLayoutTable::UK, PavlinType::K_UK},
        {"Pavlin, German", KeyLayoutTable::German, PavlinType::K_Germany},
        {"Pavlin, French", KeyLayoutTable::French, PavlinType::K_France},
        {"Pavlin, Spanish", KeyLayoutTable::Spanish, PavlinType::K_Spain},
        {"SNorrow", KeyLayoutTable::Default, PavlinType::K_NorrowKB},
        {"Tamsk", KeyLayoutTable::Compact, PavlinType::K_TamskKB},
    };
    for (const Case &c : cases) {
        LightKeyGrid grid(c.table, LEDCustomTheme::colourKeyCount(c.edition));
        for (const char *language : {"en", "zh-Hans"}) {
            Localizer::instance()->setLanguage(QString::fromLatin1(language));
            for (QSize size : {QSize(700, 260), QSize(600, 230)}) {
                SCOPED_TRACE(testing::Message() << c.keyboard << ", " << language << ", " << size.width() << "x"
                                                << size.height());
                grid.resize(size);
                keypicturechecks::expectKeysApartWithWholeLegends(grid);
            }
        }
    }
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

} // namespace
