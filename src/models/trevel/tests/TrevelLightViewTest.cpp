/*
 * Drives the keyboard lighting page against an emulated keyboard and checks what it shows, what it
 * stores in the shared edited profile and what it sends. The fixture builds a fresh page on the
 * hub for each test. A test acts through clicks or by calling a control's callback, calls settle()
 * where writes have to reach the keyboard, then reads the reports back. A few tests before and
 * between these need no page and check the key layout, the segmented control and the custom panel
 * directly. The edited profile lives in a singleton, so the fixture resets it before and after
 * each test.
 */
#include "TrevelHubFixture.h"

#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/STrevelKbLightView.h"
#include "models/trevel/STrevelLightControls.h"
#include "models/trevel/STrevelLightEditor.h"
#include "models/trevel/STrevelLightEffects.h"
#include "models/trevel/STrevelLightKeyLayout.h"
#include "models/trevel/STrevelLightPanels.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/STrevelLightToolbar.h"

#include "kit/Hud.h"
#include "platform/Localizer.h"

#include <QTest>

namespace {

// The lighting page on the emulated keyboard, editing the keyboard's own
// profile.
class TrevelLightViewTest : public TrevelHubTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the view below is built on its hub.
        TrevelHubTest::SetUp();
        KSaveKeyData::shared().isNeedSync = true;
        // A default profile has to be in place before reload(), which fills the page from it.
        KeyBoardTrevelConfigManager::shared().editedProfile() = KeyboardTrevelMappingInfo();
        view = std::make_unique<STrevelKbLightView>(&hub);
        view->resize(1024, 560);
        view->show();
        view->reload();
        settle();
    }
    void TearDown() override
    {
        // The view holds a pointer to the hub, so it has to go before the base fixture takes the
        // hub's surroundings down.
        view.reset();
        KeyBoardTrevelConfigManager::shared().editedProfile() = KeyboardTrevelMappingInfo();
        TrevelHubTest::TearDown();
    }

    // The index is the key's place in the layout table, the same number the editor's selection
    // uses: 17 is W, 31 to 33 are A, S and D.
    STrevelKeyboardKey *cap(int index) const { return view->keyboardLayout()->keys().at(index); }
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    // Keeps the packets whose first byte is 0x01 and drops their first eight bytes, so byte 0 of a
    // result is byte 8 of the packet.
    QList<QByteArray> lightBlocks() const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : packets())
            if (quint8(p.at(0)) == 0x01)
                out.append(p.mid(8));
        return out;
    }

    std::unique_ptr<STrevelKbLightView> view;
};

// Each key starts 3 after the end of the one before it. ESC, at 16 and 36 wide, puts the next key
// at 55, and thirteen such steps of 39 put Backsp at 523. Backsp is 55.5 wide, so FN2 follows at
// 523 + 55.5 + 3 = 581.5. Rows are 28 high and 31 apart, which puts the fifth at 12 + 4 * 31 =
// 136.
TEST(TrevelKeyboardLayout, KeysFollowTheWidthsOfTheKeysBeforeThem)
{
    struct Case {
        int index;
        const char *label;
        QRectF frame;
    };
    const Case cases[] = {
        {0, "ESC", {16, 12, 36, 28}},
        {13, "Backsp", {523, 12, 55.5, 28}},
        {14, "FN2", {581.5, 12, 36, 28}},
        {16, "Q", {74.5, 43, 36, 28}},
        {17, "W", {113.5, 43, 36, 28}},
        {61, "Space", {156.4, 136, 238.8, 28}},
        {62, "FN1", {398.2, 136, 43.8, 28}},
        {67, "→", {601, 136, 36, 28}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(STrevelLightKeys::layout()[std::size_t(c.index)].text(), QString::fromUtf8(c.label));
        const QRectF f = STrevelKeyboardLayout::keyFrame(c.index);
        // Left edges are sums of fractional widths, so they are compared with a small tolerance
        // rather than exactly.
        EXPECT_NEAR(f.left(), c.frame.left(), 1e-9);
        EXPECT_DOUBLE_EQ(f.top(), c.frame.top());
        EXPECT_NEAR(f.width(), c.frame.width(), 1e-9);
        EXPECT_DOUBLE_EQ(f.height(), c.frame.height());
    }
}

// The caps as drawn: none over another, all inside the picture, each
// legend within its cap.
TEST(TrevelKeyboardLayout, NoCapCoversAnotherAndEveryLegendFits)
{
    STrevelKeyboardLayout picture;
    picture.resize(660, 175);
    const QList<STrevelKeyboardKey *> &keys = picture.keys();
    ASSERT_EQ(keys.size(), STrevelLightKeys::count);
    for (int i = 0; i < keys.size(); ++i) {
        const QRect cap = keys[i]->geometry();
        const QString legend = keys[i]->keyLabel;
        EXPECT_TRUE(picture.rect().contains(cap)) << legend.toStdString();
        // Starting at i + 1 compares each pair once and keeps a cap from being tested against
        // itself.
        for (int j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(cap.intersects(keys[j]->geometry()))
                << legend.toStdString() << " and " << keys[j]->keyLabel.toStdString();
        const int advance = keys[i]->label->fontMetrics().horizontalAdvance(legend);
        // Four points of the cap stay free around the legend, so a cap 36 wide has room for 32.
        EXPECT_LE(advance, cap.width() - 4) << legend.toStdString() << " is " << advance << " wide";
    }
}

// At 140 wide each segment gets 70, and the highlight is inset by 2 on each side: 66 wide, at 2 or
// at 72. The second click on the same segment and showSelected(0) both stay silent, which leaves a
// single report of 1.
TEST(TrevelSegmentedControl, OnlyAnotherSegmentIsChosenAndReported)
{
    STrevelSegmentedControl control({QStringLiteral("基础"), QStringLiteral("自定义")});
    control.resize(140, 28);
    QList<int> reported;
    control.onSelected = [&](int i) { reported.append(i); };

    QTest::mouseClick(control.segmentButtons().at(1), Qt::LeftButton);
    EXPECT_EQ(control.highlightFrame(), QRect(72, 2, 66, 24));
    QTest::mouseClick(control.segmentButtons().at(1), Qt::LeftButton);
    control.showSelected(0);
    EXPECT_EQ(control.highlightFrame(), QRect(2, 2, 66, 24));
    EXPECT_EQ(reported, QList<int>{1});
}

TEST(TrevelCustomModePanel, OnlyTheFirstStepReportsAKey)
{
    STrevelCustomModePanel panel;
    panel.resize(700, 200);
    QList<int> reported;
    panel.onKeySelected = [&](int i) { reported.append(i); };
    QTest::mouseClick(panel.step1(), Qt::LeftButton);
    QTest::mouseClick(panel.step2(), Qt::LeftButton);
    EXPECT_EQ(reported, QList<int>{0});
}

// In basic mode a click changes the cap's look but not the editor's selection. In custom mode it
// goes into the selection, and the caps are then redrawn from that.
TEST_F(TrevelLightViewTest, AKeyClickSelectsInCustomModeAndOnlyMarksTheCapInBasicMode)
{
    click(cap(17));
    EXPECT_TRUE(cap(17)->isSelected);
    EXPECT_FALSE(view->editor()->keySelection()[17]);

    click(view->modeSegmented()->segmentButtons().at(1));
    ASSERT_TRUE(view->customModePanel()->isVisible());
    click(cap(31));
    EXPECT_TRUE(view->editor()->keySelection()[31]);
    // The page's flags are what the caps show: the basic-mode mark is gone.
    EXPECT_FALSE(cap(17)->isSelected);
    EXPECT_TRUE(cap(31)->isSelected);
}

// Selecting everything first shows that the WASD button replaces the selection instead of adding
// to it. Selecting sends nothing to the keyboard.
TEST_F(TrevelLightViewTest, TheToolbarSelectsWasdOnTheCaps)
{
    click(view->toolbar()->selectAllBtn);
    click(view->toolbar()->selectWASDBtn);
    for (int i = 0; i < STrevelLightEditor::pictureKeyCount; ++i)
        EXPECT_EQ(cap(i)->isSelected, i == 17 || (i >= 31 && i <= 33)) << i;
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

TEST_F(TrevelLightViewTest, TheModeControlNamesThePanelShown)
{
    click(view->modeSegmented()->segmentButtons().at(1));
    EXPECT_TRUE(view->customModePanel()->isVisible());
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    // The record has no custom colours: a change puts the basic panel back,
    // and the control follows it.
    view->rightPanel()->brightnessSlider()->valueDidChange(30);
    EXPECT_TRUE(view->basicModePanel()->isVisible());
    EXPECT_FALSE(view->customModePanel()->isVisible());
    EXPECT_EQ(view->modeSegmented()->selectedIndex(), 0);
}

// Tiles count from 0 and themes from 1, so tile 4 must arrive as theme 5, both in the first byte
// of the light block and in the profile.
TEST_F(TrevelLightViewTest, AnEffectTileWritesItsTheme)
{
    view->basicModePanel()->effectGrid()->select(4);
    settle();
    ASSERT_EQ(lightBlocks().size(), 1);
    EXPECT_EQ(quint8(lightBlocks().first().at(0)), 5);
    EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile().theme, 5);
}

TEST_F(TrevelLightViewTest, AHueChangeColoursTheSelectedKeysInCustomModeOnly)
{
    STrevelColorPickerSliders *picker = view->customModePanel()->colorPicker();
    view->editor()->toggleCustomKey(5);
    // hueDidChange is called by hand below, so the picker's own hue and saturation have to be set
    // first. Hue 120 at saturation 100 gives pure green.
    picker->hue = 120;
    picker->saturation = 100;
    picker->hueDidChange(120);
    settle();
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    click(view->modeSegmented()->segmentButtons().at(1));
    picker->hueDidChange(120);
    settle();
    EXPECT_EQ(headersOf(0x0E).size(), 6);
    // Each key takes three bytes after the first eight, so key 5 starts at 8 + 5 * 3 = 23.
    EXPECT_EQ(keyboard->colourBlock().mid(8 + 15, 3), hex("00ff00"));
    EXPECT_EQ(view->customModePanel()->colorPreview()->backgroundColor(), QColor(0, 255, 0));
}

// A light write the keyboard refuses is told once, on the page while it is
// shown and on the page shown once it went: the light block and the
// per-key colour table alike.
TEST_F(TrevelLightViewTest, ARefusedLightWriteIsToldWhereTheUserLooks)
{
    QStringList toasts;
    // The listener is the connection's context and is destroyed before the list it fills, so no
    // later toast can write into a dead list.
    QObject listener;
    QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [&toasts](const QString &t) { toasts << t; });
    const auto paintKey = [this] {
        STrevelColorPickerSliders *picker = view->customModePanel()->colorPicker();
        click(view->modeSegmented()->segmentButtons().at(1));
        view->editor()->toggleCustomKey(5);
        picker->hue = 120;
        picker->saturation = 100;
        picker->hueDidChange(120);
    };
    // Entry i here belongs to command i below: the effect tile causes the 0x01 write, the painted
    // key the 0x0E write.
    const std::function<void()> changes[] = {[this] { view->basicModePanel()->effectGrid()->select(4); }, paintKey};
    const quint8 commands[] = {0x01, 0x0E};
    for (int i = 0; i < 2; ++i) {
        for (const bool left : {false, true}) {
            SCOPED_TRACE(std::string(i == 0 ? "light block" : "colour table") + (left ? ", page gone" : ", page shown"));
            keyboard->failCommand(commands[i]);
            toasts.clear();
            changes[i]();
            // The page goes before settle(), while the write is still under way, so the refusal
            // has to be told without it.
            if (left)
                view.reset();
            settle();
            // The refusal is lifted before a new page is built, so its reload runs against a
            // keyboard that accepts writes again.
            keyboard->failCommand(commands[i], false);
            EXPECT_EQ(toasts, QStringList{L(QStringLiteral("灯光保存失败"))});
            if (left) {
                view = std::make_unique<STrevelKbLightView>(&hub);
                view->resize(1024, 560);
                view->show();
                view->reload();
                settle();
            }
        }
    }
}

// Loading is one-way: the stored values reach the sliders, the switch and the mode control without
// being written back. A custom flag of 1 opens the custom panel and selects segment 1.
TEST_F(TrevelLightViewTest, ReloadShowsTheEditedProfile)
{
    KeyboardTrevelMappingInfo profile;
    profile.brightness = 33;
    profile.speed = 44;
    profile.dynamicLighting = 0;
    profile.ledCustomEnable = 1;
    KeyBoardTrevelConfigManager::shared().editedProfile() = profile;
    view->reload();

    EXPECT_EQ(view->rightPanel()->brightnessSlider()->roundedValue(), 33);
    EXPECT_EQ(view->rightPanel()->speedSlider()->roundedValue(), 44);
    EXPECT_FALSE(view->effectSwitch()->isOn);
    EXPECT_TRUE(view->customModePanel()->isVisible());
    EXPECT_EQ(view->modeSegmented()->selectedIndex(), 1);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

} // namespace
