#include "PlinketProHubFixture.h"

#include "models/plinket_pro/PlinketProLightDownView.h"
#include "models/plinket_pro/PlinketProLightView.h"

#include "models/plinket_pro/PlinketProModel.h"
#include "kit/KImageView.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/LightRows.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

using PK = PlinketProKeyType;

// Sends a mouse event as the window system would (the position in `w`).
void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, mods);
    QApplication::sendEvent(w, &e);
}

// Qt's list comparison is not defined for two empty lists here.
std::vector<PK> v(const QList<PK> &l) { return {l.begin(), l.end()}; }

} // namespace

// Picking LED keys with real mouse events on the picture.
TEST(PlinketProLightDownView, ClicksCtrlClicksAndDragBoxesPickKeys)
{
    PlinketProLightDownView view;
    view.resize(700, 420);
    view.show();
    QList<QList<PK>> reported;
    view.onSelectedKeysChanged = [&](const QList<PK> &keys) { reported << keys; };
    const QPointF pic = view.picture()->pos();

    struct Step {
        enum Kind { click, ctrlClick, drag } kind;
        PK key = PK::Key_N;
        QRectF area; // drag: from its top left to its bottom right, picture coordinates
        QList<PK> expected;
    };
    struct Case {
        const char *name;
        QList<PK> start;
        QList<Step> steps;
    };
    const QList<Case> cases{
        {"click twice", {}, {{Step::click, PK::Key_A, {}, {PK::Key_A}}, {Step::click, PK::Key_A, {}, {}}}},
        {"ctrl-click adds and removes",
         {},
         {{Step::ctrlClick, PK::Key_A, {}, {PK::Key_A}},
          {Step::ctrlClick, PK::Key_B, {}, {PK::Key_A, PK::Key_B}},
          {Step::ctrlClick, PK::Key_A, {}, {PK::Key_B}}}},
        {"plain click replaces", {PK::Key_A, PK::Key_B}, {{Step::click, PK::Key_B, {}, {PK::Key_B}}}},
        {"box over the right-hand keys, in button order",
         {PK::Key_P5},
         {{Step::drag, PK::Key_N, QRectF(QPointF(440, 200), QPointF(252, 80)),
           {PK::Key_A, PK::Key_B, PK::Key_X, PK::Key_Y, PK::Key_L1, PK::Key_R1, PK::Key_L2, PK::Key_R2}}}},
        {"a box touching an edge picks the key",
         {},
         {{Step::drag, PK::Key_N, QRectF(QPointF(240, 175), QPointF(257.5, 180)), {PK::Key_A}}}},
        {"a press on the background empties the pick", {PK::Key_L1}, {{Step::drag, PK::Key_N, QRectF(600 - 150, 5, 0, 0), {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.chooseKey = c.start;
        reported.clear();
        for (const Step &s : c.steps) {
            if (s.kind == Step::drag) {
                mouse(&view, QEvent::MouseButtonPress, pic + s.area.topLeft());
                mouse(&view, QEvent::MouseMove, pic + s.area.center());
                mouse(&view, QEvent::MouseMove, pic + s.area.bottomRight());
                mouse(&view, QEvent::MouseButtonRelease, pic + s.area.bottomRight());
            } else {
                PlinketProLedButton *b = view.button(s.key);
                ASSERT_TRUE(b);
                QTest::mouseClick(b, Qt::LeftButton, s.kind == Step::ctrlClick ? Qt::ControlModifier : Qt::NoModifier,
                                  b->rect().center());
            }
            EXPECT_EQ(v(view.chooseKey), v(s.expected));
            ASSERT_FALSE(reported.isEmpty());
            EXPECT_EQ(v(reported.last()), v(s.expected));
        }
        // One report per click and per box (the box reports on release only).
        EXPECT_EQ(reported.size(), c.steps.size());
    }
    // Space picks a key as a click does; with Ctrl it adds one.
    view.chooseKey.clear();
    QTest::keyClick(view.button(PK::Key_Up), Qt::Key_Space);
    QTest::keyClick(view.button(PK::Key_L2), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(v(view.chooseKey), v({PK::Key_Up, PK::Key_L2}));

    // A picked key shows a 4-point ring, the others 2; no colour: clear.
    view.chooseKey = {PK::Key_A};
    view.keyColors.clear();
    view.keyColors.insert(int(PK::Key_B), Qt::red);
    view.refreshSelection();
    EXPECT_EQ(view.button(PK::Key_A)->borderWidth(), 4);
    EXPECT_EQ(view.button(PK::Key_A)->borderColor().alpha(), 0);
    EXPECT_EQ(view.button(PK::Key_B)->borderWidth(), 2);
    EXPECT_EQ(view.button(PK::Key_B)->borderColor(), QColor(Qt::red));
}

class PlinketProLightViewTest : public PlinketProHubTest
{
public:
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        rgb() = PlinketProSingleModel::defaultModel().rgbConfig;
    }
    void TearDown() override
    {
        page.reset();
        PlinketProHubTest::TearDown();
    }
    static AW20144S_RGB_Config &rgb() { return PlinketProConfigData::shared().currentPlinketProConfig.rgbConfig; }
    void open()
    {
        page = std::make_unique<PlinketProLightView>(config.get());
        page->resize(1100, 600);
        page->show();
        scheduler.runUntilIdle();
        pro->clearRecorded();
    }
    // RGB record writes begun (their first piece, at the record's offset).
    int rgbWrites() const
    {
        const quint32 at = quint32(*PlinketProModel::offset(PlinketProModel::Field::rgbConfig, 0));
        int n = 0;
        for (const QByteArray &r : proReports()) {
            const GamepadHeader h = headerOf(r);
            n += h.cmd == 1 && h.offset == at && h.len == 45 ? 1 : 0; // not the flag word
        }
        return n;
    }
    std::unique_ptr<PlinketProLightView> page;
};

TEST_F(PlinketProLightViewTest, ThreeSliderMovesWithinTheDelayGiveOneWriteAndHidingWritesAtOnce)
{
    rgb().lightmode = 2;
    open();
    for (double v : {0.2, 0.3, 0.4}) {
        page->brightnessDidChange(v);
        scheduler.advance(100);
    }
    scheduler.advance(150);
    EXPECT_EQ(rgbWrites(), 0);
    scheduler.advance(60); // 0.3 s after the last move
    scheduler.runUntilIdle();
    EXPECT_EQ(rgbWrites(), 1);
    EXPECT_EQ(pro->savedBlock().at(*PlinketProModel::offset(PlinketProModel::Field::rgbConfig, 0) + 5 + 2 * 13), 40);

    pro->clearRecorded();
    page->speedDidChange(1.0);
    scheduler.advance(100);
    page->hide();
    scheduler.runUntilIdle();
    EXPECT_EQ(rgbWrites(), 1);
    EXPECT_EQ(rgb().lightfrequency[1], 10);
    EXPECT_FALSE(page->hasPendingWrite());
}

TEST_F(PlinketProLightViewTest, EditsGoToThePickedLedsOrToAllThirteen)
{
    rgb().lightmode = 2;
    rgb().lightbrightness[2].fill(100);
    open();
    page->brightnessDidChange(0.4);
    for (int led = 0; led < 13; ++led)
        EXPECT_EQ(rgb().lightbrightness[2][led], 40) << led;
    EXPECT_EQ(rgb().modelightbrightness[0], 40);

    rgb().lightbrightness[2].fill(100);
    page->downView()->chooseKey = {PK::Key_A, PK::Key_Up};
    page->brightnessDidChange(0.55);
    for (int led = 0; led < 13; ++led)
        EXPECT_EQ(rgb().lightbrightness[2][led], led == 2 || led == 3 ? 55 : 100) << led;

    // A swatch with only L2 picked colours LED 12 and writes at once.
    pro->clearRecorded();
    page->downView()->chooseKey = {PK::Key_L2};
    page->presetColorClicked(1); // #8B00FF
    scheduler.runUntilIdle();
    EXPECT_EQ(rgbWrites(), 1);
    const KRGBColor c = rgb().lightcolor[2][12];
    EXPECT_EQ((QList<int>{c.r, c.g, c.b}), (QList<int>{0x8B, 0x00, 0xFF}));
    EXPECT_NE(rgb().lightcolor[2][11].r, 0x8B);
    EXPECT_FALSE(page->hasPendingWrite());
}

TEST_F(PlinketProLightViewTest, ModesShowTheirRowsAndAStoredModeZeroIsShownAndWrittenAsOne)
{
    rgb().lightmode = 0;
    open();
    EXPECT_FALSE(page->speedRow()->isVisibleTo(page.get()));
    page->brightnessDidChange(0.5);
    EXPECT_EQ(rgb().lightmode, 1);

    struct Case {
        int row;
        bool speed, brightness, colour, swatches;
    };
    for (const Case &c : {Case{0, false, true, true, true}, Case{1, true, true, true, true},
                          Case{3, true, true, true, true}, Case{4, true, true, false, false},
                          Case{5, false, false, false, false}}) {
        SCOPED_TRACE(c.row);
        pro->clearRecorded();
        page->lightModeSelected(c.row);
        scheduler.runUntilIdle();
        EXPECT_EQ(rgb().lightmode, c.row + 1);
        EXPECT_EQ(rgbWrites(), 1);
        EXPECT_EQ(page->speedRow()->isVisibleTo(page.get()), c.speed);
        EXPECT_EQ(page->brightnessRow()->isVisibleTo(page.get()), c.brightness);
        EXPECT_EQ(page->colorPicker()->isVisibleTo(page.get()), c.colour);
        EXPECT_EQ(!page->swatches().isEmpty(), c.swatches);
    }
    // The same mode again does not rebuild the swatches.
    page->lightModeSelected(2);
    const int builds = page->swatchBuilds();
    page->refreshFromModel();
    page->refreshFromModel();
    EXPECT_EQ(page->swatchBuilds(), builds);
}
