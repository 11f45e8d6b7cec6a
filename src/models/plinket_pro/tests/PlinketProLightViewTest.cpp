#include "PlinketProHubFixture.h"

#include "models/plinket_pro/PlinketProLightDownView.h"
#include "models/plinket_pro/PlinketProLightView.h"

#include "keyboard/KeyTracking.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "kit/Hud.h"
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

// A click where the window delivers it: to whatever lies on top at the
// widget's centre.
void plinketProClickOnScreen(QWidget *w, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *top = w->window();
    const QPoint at = w->mapTo(top, w->rect().center());
    QWidget *target = top->childAt(at);
    if (!target)
        target = top;
    QTest::mouseClick(target, Qt::LeftButton, mods, target->mapFrom(top, at));
}

// A Kestrune keyboard's key report with its Command key (Ctrl, key 3) down
// or up, as the key manager takes it.
void plinketProCommandKey(bool down) { KeyManager::shared().processKeyBitmap(QByteArray(1, down ? '\x08' : '\0')); }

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
        // The keys without a place sit, unseen, at the picture's corner.
        {"a box over the picture's corner picks nothing",
         {PK::Key_A},
         {{Step::drag, PK::Key_N, QRectF(QPointF(-4, -4), QPointF(30, 30)), {}}}},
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
    page->downView()->chooseKey = {PK::Key_P5};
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

// An edit goes to the LEDs of the keys picked: with none picked it changes
// nothing, writes nothing and says so, the slider back at what the slot
// holds; a box over the whole picture picks every lit key.
TEST_F(PlinketProLightViewTest, EditsGoToThePickedLedsOnly)
{
    rgb().lightmode = 2;
    rgb().lightbrightness[2].fill(100);
    rgb().modelightbrightness[0] = 100;
    open();
    QStringList told;
    QObject::connect(Hud::shared(), &Hud::toastShown, page.get(), [&told](const QString &m) { told << m; });
    const AW20144S_RGB_Config before = rgb();
    page->brightnessDidChange(0.4);
    page->colorDidChange(QColor(Qt::green), 1.0);
    page->presetColorClicked(1);
    scheduler.runUntilIdle();
    EXPECT_EQ(rgb(), before);
    EXPECT_EQ(rgbWrites(), 0);
    EXPECT_EQ(page->brightnessRow()->rightLb->text(), QStringLiteral("100%"));
    EXPECT_EQ(told, QStringList(3, QStringLiteral("Choose a key first")));

    PlinketProLightDownView *picture = page->downView();
    const QRectF all = picture->picture()->geometry();
    picture->chooseKey.clear();
    {
        QMouseEvent press(QEvent::MouseButtonPress, all.topLeft() - QPointF(2, 2), picture->mapToGlobal(all.topLeft()),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &press);
        QMouseEvent move(QEvent::MouseMove, all.bottomRight(), picture->mapToGlobal(all.bottomRight()), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, all.bottomRight(), picture->mapToGlobal(all.bottomRight()),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &release);
    }
    EXPECT_EQ(picture->chooseKey.size(), 13);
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

// Keys picked on screen, then the keyboard's Command key pressed: the pick
// is empty, reported, and no ring shows a key still picked (the picture
// as it was before the pick, in a grab); the Ctrl-clicks after it start a
// new pick, which the key's release keeps.
TEST_F(PlinketProLightViewTest, TheCommandKeyEmptiesThePickAndItsRingsGo)
{
    KeyManager::shared().reset();
    open();
    PlinketProLightDownView *picture = page->downView();
    QList<QList<PK>> reported;
    picture->onSelectedKeysChanged = [&](const QList<PK> &keys) { reported << keys; };
    const auto look = [&](PK key) {
        QApplication::processEvents();
        PlinketProLedButton *b = picture->button(key);
        return page->grab().toImage().copy(QRect(b->mapTo(page.get(), QPoint(0, 0)), b->size()));
    };
    const QImage unpickedA = look(PK::Key_A);
    const QImage unpickedB = look(PK::Key_B);
    plinketProClickOnScreen(picture->button(PK::Key_A));
    plinketProClickOnScreen(picture->button(PK::Key_B), Qt::ControlModifier);
    ASSERT_EQ(v(picture->chooseKey), v({PK::Key_A, PK::Key_B}));
    EXPECT_NE(look(PK::Key_A), unpickedA) << "a picked key looks picked";

    reported.clear();
    plinketProCommandKey(true);
    EXPECT_TRUE(picture->chooseKey.isEmpty());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().isEmpty());
    EXPECT_EQ(look(PK::Key_A), unpickedA) << "A's ring still shows it picked";
    EXPECT_EQ(look(PK::Key_B), unpickedB) << "B's ring still shows it picked";

    plinketProClickOnScreen(picture->button(PK::Key_L1), Qt::ControlModifier);
    plinketProClickOnScreen(picture->button(PK::Key_Up), Qt::ControlModifier);
    plinketProCommandKey(false);
    EXPECT_EQ(v(picture->chooseKey), v({PK::Key_L1, PK::Key_Up}));
    KeyManager::shared().reset();
}

// The key handler is the lighting's only while it is on screen: a keyboard
// macro editor's handler installed before gets every key back when the tab
// goes (hidden, or the page closed while shown), and one installed while
// the tab is shown is left in place when it goes.
TEST_F(PlinketProLightViewTest, TheCommandKeyHandlerIsHandedBackWhenTheLightingGoes)
{
    KeyManager::shared().reset();
    QList<std::pair<int, bool>> editorHeard;
    const auto editor = [&editorHeard](int key, int, bool pressed) {
        if (key == PlinketProLightDownView::commandKey)
            editorHeard.append({key, pressed});
    };
    KeyManager::shared().handlerKey = editor;
    open();
    PlinketProLightDownView *picture = page->downView();
    picture->chooseKey = {PK::Key_A};
    plinketProCommandKey(true);
    plinketProCommandKey(false);
    EXPECT_TRUE(picture->chooseKey.isEmpty());
    EXPECT_TRUE(editorHeard.isEmpty()) << "the editor heard keys while the lighting was shown";

    page->hide();
    picture->chooseKey = {PK::Key_A};
    plinketProCommandKey(true);
    plinketProCommandKey(false);
    EXPECT_EQ(editorHeard.size(), 2) << "the handler was not handed back";
    EXPECT_EQ(v(picture->chooseKey), v({PK::Key_A}));

    editorHeard.clear();
    page->show();
    page.reset();
    plinketProCommandKey(true);
    EXPECT_EQ(editorHeard.size(), 1) << "a page closed while shown kept the handler";

    // Taken by another while the tab is shown: theirs stays.
    open();
    int othersHeard = 0;
    KeyManager::shared().handlerKey = [&othersHeard](int, int, bool) { ++othersHeard; };
    page->hide();
    plinketProCommandKey(false);
    EXPECT_GT(othersHeard, 0);
    KeyManager::shared().reset();
}

TEST_F(PlinketProLightViewTest, ModesShowTheirRowsAndAStoredModeZeroIsShownAndWrittenAsOne)
{
    rgb().lightmode = 0;
    open();
    EXPECT_FALSE(page->speedRow()->isVisibleTo(page.get()));
    page->downView()->chooseKey = {PK::Key_A};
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
