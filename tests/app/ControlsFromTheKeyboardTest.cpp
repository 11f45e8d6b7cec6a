// The program's choosers, pop-up lists, sliders and dialogs driven the way a
// keyboard user drives them: key presses to the widget that has the focus
// in the active window, each effect checked on the control, and each focus
// or chosen mark checked where it is drawn (a grab of the window).

#include "ShellHarness.h"

#include "app/MainWindow.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "gamepad/views/FunctionPageParts.h"
#include "gamepad/views/FunctionTabPage.h"
#include "gamepad/views/StickTabPage.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KImageButtons.h"
#include "kit/KScrollBars.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "kit/RangeSlider.h"
#include "kit/SelectTableView.h"
#include "kit/SliderRows.h"
#include "models/corvat/CorvatLightView.h"
#include "models/plinket_pro/PlinketProKeyPicker.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "models/trevel/STrevelKbLeftView.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardKeyPicture.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "kit/ConfigTableView.h"
#include "kit/ProgressHudView.h"
#include "platform/Localizer.h"
#include "support/DrawnMessage.h"
#include "kit/FunctionBtnView.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/KeyPictureButtons.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

// The kit's focus mark and the key picker's chosen fill.
const QColor kFocusBlue(0x40, 0xA0, 0xFF);
// drawn() accepts 24 per channel either way, so this fill covers blue values 91 to 139. The focus
// blue has 255 there, and neither colour can be counted as the other.
const QColor kChosenFill(0x1F, 0x56, 0x73);

} // namespace

// Runs the launched program in a 1024 by 640 window and gives the tests three tools: openTab()
// lays one controller tab over it, press() types where the focus is, and drawn() counts pixels of
// a colour in a grab of the window. A test that opens several tabs must reset `tab` and then
// delete `host` between them; TearDown() does the same for the last one.
class ControlsFromTheKeyboard : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        h = std::make_unique<ShellHarness>(scheduler);
        // A fatal failure in SetUp() skips the test body but still runs TearDown(), which
        // therefore has to cope with members that were not filled.
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1024, 640);
        h->window()->show();
        // QApplication names a focus widget just for the active window, so without this focused()
        // could answer null and press() would fail.
        h->window()->activateWindow();
        h->settle();
    }
    void TearDown() override
    {
        // The order matters: the tab is made on `host` yet owned by `tab`. Were `host` deleted
        // first, Qt would delete a child tab with it and `tab` would then delete it a second time.
        // `host` in turn goes before the harness that holds its window. Both steps do nothing when
        // the test has already cleaned up.
        tab.reset();
        delete host;
        h.reset();
        // These objects are shared by the whole process, so what a test set in them would
        // otherwise reach the next one.
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        GamepadManager::shared().controlNeedStop = false;
        KSaveKeyData::shared().isNeedSync = true;
        VirtualTimeTest::TearDown();
    }

    // A tab of `family` laid over the window, in the room a function page
    // gives its tabs in the smallest window.
    FunctionTabPage *openTab(const QString &family, FunctionType type)
    {
        // `host` is overwritten here, not deleted, so the former tab and host must be released
        // before another call.
        host = new QWidget(h->window()->centralWidget());
        // An opaque ground keeps the page underneath from showing through and adding its own
        // pixels to the counts of drawn().
        host->setAutoFillBackground(true);
        host->setGeometry(host->parentWidget()->rect());
        host->show();
        host->raise();
        tab.reset(FunctionTabPages::make(family, type, host));
        // An unknown pairing of family and type ends here with null. The callers assert on the
        // pointer before using it.
        if (!tab)
            return nullptr;
        tab->setGeometry(FunctionPage::contentRect(host->size()));
        tab->show();
        tab->tabShown();
        h->settle();
        return tab.get();
    }

    QWidget *focused() const { return QApplication::focusWidget(); }
    // Presses `key` on the widget with the keyboard focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whatever has the focus, not to the control under test, so a lost focus
        // shows up as a missing effect. The ASSERT leaves press() alone: the calling test goes on
        // after it.
        QWidget *f = focused();
        ASSERT_NE(f, nullptr) << "nothing has the focus";
        QTest::keyClick(f, Qt::Key(key), modifiers);
        h->settle(10);
    }
    // The pixels of the window's grab inside `r` (in `w`) within 24 per
    // channel of `c`; the grab is saved as `name`.
    int drawn(QWidget *w, const QRect &r, const QColor &c, const QString &name) const
    {
        // The whole window is grabbed rather than `w` by itself, so anything lying over the
        // control hides its pixels here as it would on the screen.
        const QImage shot = h->window()->grab().toImage();
        keepShot(shot, QStringLiteral("keys-") + name + QStringLiteral(".png"));
        // Moves `r` into window coordinates and clips it to the image, which keeps pixelColor() in
        // range. A part wholly outside the window leaves an empty rectangle, the loops do not run
        // and the count is 0. Points serve as pixel positions, which holds at a device pixel ratio
        // of 1.
        const QRect in = QRect(w->mapTo(h->window(), r.topLeft()), r.size()) & shot.rect();
        int n = 0;
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x) {
                const QColor p = shot.pixelColor(x, y);
                // The tolerance takes in softened edges: for the focus blue (64, 160, 255) it
                // accepts red 40 to 88, green 136 to 184 and blue from 231 up.
                if (std::abs(p.red() - c.red()) <= 24 && std::abs(p.green() - c.green()) <= 24
                    && std::abs(p.blue() - c.blue()) <= 24)
                    ++n;
            }
        return n;
    }

    std::unique_ptr<ShellHarness> h;
    // Turns null when the widget is deleted, by the test or along with the window, so deleting it
    // again is harmless.
    QPointer<QWidget> host;
    std::unique_ptr<FunctionTabPage> tab;
};

namespace {

// --- The rows -------------------------------------------------------------------------------

// The S_Gassin lighting tab's Effect list: it takes the focus with a ringed
// row, Down moves the ring (not the panel behind), Return chooses, Escape
// closes, Tab closes and goes on; the list and the panel scroll with the
// kit's bars.
void effectList(ControlsFromTheKeyboard &t, FunctionTabPage *page)
{
    // The ASSERTs in these row functions return from the function alone; the loop that called it
    // still cleans up and runs the next row.
    ASSERT_NE(page, nullptr);
    auto *light = qobject_cast<CorvatLightView *>(page);
    ASSERT_NE(light, nullptr);
    KSelectButton *box = page->findChild<LightTextAndSelectView *>()->selectBtn;
    // Gives the box the focus before the click, so that there is a known place for it to return
    // to. Visible lists are looked for anew at each opening, and null means that the click opened
    // none.
    const auto open = [&]() -> SelectTableView * {
        box->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(box, Qt::LeftButton);
        for (SelectTableView *l : page->findChildren<SelectTableView *>())
            if (l->isVisible())
                return l;
        return nullptr;
    };
    SelectTableView *list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->tableView->verticalScrollBar()->styleSheet(), KScrollBars::styleSheet());
    auto *column = page->findChild<QScrollArea *>();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->verticalScrollBar()->styleSheet(), KScrollBars::styleSheet());
    EXPECT_EQ(t.focused(), list) << "the list has the focus";
    // A Down key that the list let through would reach the scroll area behind and move this value.
    const int before = column->verticalScrollBar()->value();
    t.press(Qt::Key_Down);
    // The list opens with its first row marked, so one Down gives row 1.
    EXPECT_EQ(list->markedRow(), 1);
    EXPECT_EQ(column->verticalScrollBar()->value(), before) << "the panel behind stays";
    SelectTableViewCell *marked = list->cellAt(1);
    ASSERT_NE(marked, nullptr);
    // More blue than one pixel line across the row is asked for: a ring has a top and a bottom
    // edge, while a single underline would at best equal the width.
    EXPECT_GT(t.drawn(marked, marked->rect(), kFocusBlue, QStringLiteral("effect-list-down")), marked->width())
        << "the ringed row is drawn";
    // Taken while the list is still open, to compare with the title after Return. value() gives an
    // empty text instead of failing if there is no second row.
    const QString chosen = list->datas.value(1);
    t.press(Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(light->effectTitle(), chosen);
    EXPECT_EQ(t.focused(), box) << "the focus is back on the box";

    list = open();
    ASSERT_NE(list, nullptr);
    t.press(Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    // Escape must leave the title chosen in the first round, not merely hide the list.
    EXPECT_EQ(light->effectTitle(), chosen);

    list = open();
    ASSERT_NE(list, nullptr);
    t.press(Qt::Key_Tab);
    EXPECT_FALSE(list->isVisible()) << "Tab leaves no list open";
    // Unlike Return, which hands the focus back to the box, Tab has to carry it past the box, and
    // it must not stay in the hidden list either.
    EXPECT_NE(t.focused(), box);
    EXPECT_FALSE(list->isAncestorOf(t.focused()) || t.focused() == list);
}

// The S_Gassin stick tab's range slider: Tab rings the end knob, and the
// arrows move the ringed knob.
void rangeSlider(ControlsFromTheKeyboard &t, FunctionTabPage *page)
{
    auto *sticks = qobject_cast<StickTabPage *>(page);
    ASSERT_NE(sticks, nullptr);
    RangeSlider *slider = sticks->leftSliderView->kSlider;
    ASSERT_TRUE(slider->needRight);
    // Knobs well inside the range can move either way without meeting an end or each other, so a
    // key that has no effect cannot be blamed on a limit.
    slider->setSelection({0.2, 0.8});
    slider->setFocus(Qt::TabFocusReason);
    t.h->settle(10);
    ASSERT_EQ(t.focused(), slider);
    t.press(Qt::Key_Right);
    EXPECT_GT(slider->selection().start, 0.2) << "the ringed start knob moves";
    // Taken after the first step, as the start knob no longer stands at 0.2. The checks below
    // compare with this state.
    const SelectionRange started = slider->selection();
    // This Tab stays within the slider and passes the ring from the start knob to the end knob;
    // the focus widget does not change.
    t.press(Qt::Key_Tab);
    ASSERT_EQ(t.focused(), slider);
    ASSERT_EQ(slider->focusKnob(), DraggedSlider::end);
    // Each knob's frame is widened by 4 to the left and right to take in a ring drawn outside it.
    // Both are measured in the same state and compared with each other, with 4 pixels to spare for
    // stray matches.
    const int endRing = t.drawn(slider, slider->endKnobFrame().toAlignedRect().adjusted(-4, 0, 4, 0), kFocusBlue, QStringLiteral("range-end-knob"));
    const int startRing = t.drawn(slider, slider->startKnobFrame().toAlignedRect().adjusted(-4, 0, 4, 0), kFocusBlue, QStringLiteral("range-end-knob"));
    EXPECT_GT(endRing, startRing + 4) << "the end knob is ringed, not the start knob";
    t.press(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(slider->selection().start, started.start) << "the start knob stays";
    EXPECT_LT(slider->selection().end, started.end) << "the ringed end knob moves";
    t.press(Qt::Key_Down);
    // The end knob is still the ringed one, so the start must not follow Down. Which way the end
    // knob goes is not checked here.
    EXPECT_DOUBLE_EQ(slider->selection().start, started.start);
    // The moved knob is drawn at its new place and no longer at its old one.
    const QRect oldKnob = slider->endKnobFrame().toAlignedRect();
    // Several steps are needed to bring the knob clear of its old frame. If the two overlapped,
    // pixels of the moved knob would be counted at the old place, hence the ASSERT that follows.
    for (int i = 0; i < 8; ++i)
        t.press(Qt::Key_Left);
    const QRect newKnob = slider->endKnobFrame().toAlignedRect();
    ASSERT_FALSE(oldKnob.intersects(newKnob)) << "eight steps left the end knob where it was";
    const QColor knobColour(0x80, 0xD5, 0xFF);
    const int atNew = t.drawn(slider, newKnob.adjusted(1, 1, -1, -1), knobColour, QStringLiteral("range-end-knob-moved"));
    const int atOld = t.drawn(slider, oldKnob.adjusted(1, 1, -1, -1), knobColour, QStringLiteral("range-end-knob-moved"));
    // One pixel is cut off on each side to leave out the edge, and over half of the rest must have
    // the knob's colour. For a 20 by 20 frame that is more than 162 of 324 pixels, which leaves
    // room for rounded corners.
    EXPECT_GT(atNew, newKnob.adjusted(1, 1, -1, -1).width() * newKnob.adjusted(1, 1, -1, -1).height() / 2)
        << "the moved end knob is not drawn at its new place";
    EXPECT_LT(atOld, 3) << "the end knob is still drawn where it was before the keys";
}

// The S_Gassin macro tab's naming dialog: inside the tab with its buttons,
// the field has the focus, Escape cancels.
void namingDialog(ControlsFromTheKeyboard &t, FunctionTabPage *page)
{
    auto *macros = qobject_cast<ControllerMacroTabPage *>(page);
    ASSERT_NE(macros, nullptr);
    // Opens the dialog through the tab's own method, so the tab decides where it lies and how
    // large it is. That placement is what the button check below tests.
    macros->createMacro();
    t.h->settle(10);
    // Escape may delete the dialog, and a plain pointer would then dangle in the last checks.
    QPointer<CreateNewConfigView> dialog = macros->dialog();
    ASSERT_FALSE(dialog.isNull());
    // Each button's rectangle is mapped into the tab and has to lie in it completely; a button cut
    // by the tab's edge fails as well.
    for (QWidget *button : {static_cast<QWidget *>(dialog->cancleBtn), static_cast<QWidget *>(dialog->sureBtn)})
        EXPECT_TRUE(macros->rect().contains(QRect(button->mapTo(macros, QPoint(0, 0)), button->size())))
            << "a button below the tab";
    EXPECT_EQ(t.focused(), dialog->inputTf);
    // A usable name is typed first, so the empty macro list at the end shows that Escape discards
    // it, not that there was nothing to save.
    QTest::keyClicks(t.focused(), QStringLiteral("Burst"));
    t.press(Qt::Key_Escape);
    // An object given to deleteLater() lives until its event is delivered. Sending those events
    // now lets the next check see the dialog gone; one that is merely hidden passes too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "Escape cancels";
    EXPECT_TRUE(macros->activeMacros().isEmpty());
}

} // namespace

TEST_F(ControlsFromTheKeyboard, ChoosersListsSlidersAndDialogsAnswerTheKeys)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    KSaveKeyData::shared().isNeedSync = false;
    // Each row names a tab and the function that drives it, and gets a freshly opened tab, so rows
    // do not depend on what an earlier one left selected on screen.
    const struct {
        const char *name;
        const char *family;
        FunctionType tab;
        std::function<void(ControlsFromTheKeyboard &, FunctionTabPage *)> drive;
    } cases[] = {
        {"S_Gassin lighting Effect list", "gassin", FunctionType::light, effectList},
        {"Corvat lighting Effect list", "corvat", FunctionType::light, effectList},
        {"S_Gassin stick range slider", "gassin", FunctionType::lundenJoy, rangeSlider},
        {"S_Gassin macro naming dialog", "gassin", FunctionType::macro, namingDialog},
        {"Corvat macro naming dialog", "corvat", FunctionType::lundenMacro, namingDialog},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.drive(*this, openTab(QString::fromLatin1(c.family), c.tab));
        // The tab goes before its host, as in TearDown(), and openTab() can then be called for the
        // next row.
        tab.reset();
        delete host;
        h->settle();
    }
}

// The controller tabs' focus frame follows its control when a larger window
// lays the tab out anew: drawn round the control where it now lies, and no
// longer where it lay.
TEST_F(ControlsFromTheKeyboard, TheFocusFrameFollowsItsControlWhenTheWindowIsResized)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    for (const char *family : {"lunden", "gassin", "corvat"}) {
        for (FunctionType type : {FunctionType::lundenJoy, FunctionType::lundenTrigger, FunctionType::lundenVibration}) {
            SCOPED_TRACE(std::string(family) + " tab " + std::to_string(int(type)));
            // The round before left the window 1400 wide, so each of the nine pairings starts
            // again from the small size.
            h->window()->resize(1024, 640);
            h->settle();
            FunctionTabPage *page = openTab(QString::fromLatin1(family), type);
            ASSERT_NE(page, nullptr);
            QWidget *control = nullptr;
            // Takes the first visible slider of either kind that accepts the focus, so the same
            // test fits the stick, trigger and vibration tabs without knowing their layout.
            for (QWidget *w : page->findChildren<QWidget *>())
                if (w->focusPolicy() == Qt::StrongFocus && w->isVisible()
                    && (qobject_cast<RangeSlider *>(w) || qobject_cast<KLevelSlider *>(w))) {
                    control = w;
                    break;
                }
            ASSERT_NE(control, nullptr);
            control->setFocus(Qt::TabFocusReason);
            h->settle(10);
            ASSERT_EQ(focused(), control);
            // The frame's left edge, 4 outside the control.
            const auto leftEdge = [&] {
                // A control at (100, 50), 30 high, gives a strip over x 96 to 98 and y 48 to 81.
                // It ends short of the control, so blue inside the slider itself is not counted.
                const QRect r(control->mapTo(page, QPoint(0, 0)), control->size());
                return QRect(r.left() - 4, r.top() - 2, 3, r.height() + 4);
            };
            const QRect before = leftEdge();
            // Half the strip's height is enough: for a strip 34 high, more than 17 of its 102
            // pixels must be blue, so a thin or rounded frame passes too.
            EXPECT_GT(drawn(page, before, kFocusBlue, QStringLiteral("focus-frame-before")), before.height() / 2)
                << "no focus frame round the control";

            // Just the width grows, so the control has to move sideways for the two strips to
            // separate.
            h->window()->resize(1400, 640);
            h->settle();
            // The overlay is in no layout, so neither it nor the tab follows the window by itself.
            // The test sets both anew, with the same rectangle rule as openTab().
            host->setGeometry(host->parentWidget()->rect());
            tab->setGeometry(FunctionPage::contentRect(host->size()));
            h->settle();
            // The focus has to survive the new layout, for without it a missing frame would say
            // nothing about its place.
            ASSERT_EQ(focused(), control);
            const QRect after = leftEdge();
            // Were the strips to overlap, the frame at its new place would also be counted at the
            // old one and the last check could not tell them apart.
            ASSERT_FALSE(after.intersects(before)) << "the larger window left the control where it was";
            EXPECT_GT(drawn(page, after, kFocusBlue, QStringLiteral("focus-frame-after")), after.height() / 2)
                << "the focus frame is not drawn round the control where it now lies";
            EXPECT_LT(drawn(page, before, kFocusBlue, QStringLiteral("focus-frame-after")), 4)
                << "the focus frame is still drawn where the control lay";
            tab.reset();
            delete host;
            h->settle();
        }
    }
}

// A name the naming dialog refuses is told by a toast that hides nothing of
// the dialog: the name typed, the title, the hint and the buttons look as
// they did, and the toast is drawn inside the window; in both languages, on
// a whole page and on a macro tab of the smallest window.
TEST_F(ControlsFromTheKeyboard, TheNamingDialogsRefusalHidesNothingOfTheDialog)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    const int keptFlash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // the field's cursor stays drawn
    // Runs on every way out, a failed ASSERT included, so neither the cursor setting nor the
    // language leaks into later tests.
    const auto restore = qScopeGuard([&] {
        QApplication::setCursorFlashTime(keptFlash);
        Localizer::instance()->setLanguage(QStringLiteral("en"));
    });
    for (const QString &language : Localizer::languages()) {
        Localizer::instance()->setLanguage(language);
        for (const bool onMacroTab : {false, true}) {
            SCOPED_TRACE(language.toStdString() + (onMacroTab ? " macro tab" : " whole page"));
            QPointer<CreateNewConfigView> dialog;
            if (onMacroTab) {
                auto *macros = qobject_cast<ControllerMacroTabPage *>(openTab(QStringLiteral("gassin"), FunctionType::macro));
                ASSERT_NE(macros, nullptr);
                macros->createMacro();
                dialog = macros->dialog();
            } else {
                // The dialog is laid directly on a bare host here, so it covers the window's whole
                // content area instead of a tab's.
                host = new QWidget(h->window()->centralWidget());
                host->setGeometry(host->parentWidget()->rect());
                host->show();
                dialog = new CreateNewConfigView(host);
                dialog->setGeometry(host->rect());
                dialog->show();
            }
            h->settle(10);
            ASSERT_FALSE(dialog.isNull());
            // With the typed name already in this list, Return has to be refused as a duplicate.
            dialog->names = {QStringLiteral("Drive")};
            dialog->inputTf->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(dialog->inputTf, QStringLiteral("Drive"));
            h->settle(10);
            // Taken after typing and before Return, so the toast is the one difference to be
            // expected between the two pictures.
            const QImage before = windowShot(dialog);
            QTest::keyClick(dialog->inputTf, Qt::Key_Return);
            h->settle(10);
            // The toast is looked up by its text in the language of this round, so an untranslated
            // message counts as no toast.
            ProgressHudView *toast = shownToast(L(QStringLiteral("名称不能重复")));
            ASSERT_NE(toast, nullptr) << "no toast";
            EXPECT_EQ(shownMessageNotDrawn(toast), QString());
            const QImage shown = windowShot(dialog);
            keepShot(shown, QStringLiteral("naming-refused-%1-%2.png").arg(language).arg(onMacroTab ? "tab" : "page"));
            EXPECT_TRUE(QRect(QPoint(), h->window()->size()).contains(messageBox(toast))) << "the toast leaves the window";
            const std::pair<const char *, QWidget *> parts[] = {{"the name typed", dialog->inputTf},
                                                                {"the title", dialog->titleLb},
                                                                {"the hint", dialog->infoLb},
                                                                {"Cancel", dialog->cancleBtn},
                                                                {"OK", dialog->sureBtn}};
            // Each part is compared in its own rectangle, so the toast may cover the dialog's
            // empty ground but none of these five. An empty answer means the part looks the same
            // in both pictures.
            for (const auto &[what, w] : parts)
                EXPECT_EQ(lookChanged(before, shown, QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())), QString())
                    << "the toast covers " << what;
            // A refusal must not clear the field: the user can go on editing the name.
            EXPECT_EQ(dialog->inputTf->text(), QStringLiteral("Drive"));
            // The scheduler's time is moved on by hand, with no real wait. A toast left over would
            // lie in the next round's pictures.
            scheduler.advance(3000); // the toast goes
            h->settle();
            tab.reset();
            delete host;
            h->settle();
        }
    }
}

// The PlinketPro key picker: Tab walks its tiles and buttons, each with a
// drawn focus mark, never the picker itself; "Screenshot" and "Turbo" take
// the focus, and chosen they show it, as the other tiles do.
TEST_F(ControlsFromTheKeyboard, EveryTileOfTheKeyPickerTakesTheFocusAndShowsItsChoice)
{
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    // The configuration is shared by the process, so the test begins with default values and puts
    // fresh ones back at the end, whatever the key presses below chose.
    PlinketProConfigData::shared().currentPlinketProConfig = PlinketProSingleModel::defaultModel();
    host = new QWidget(h->window()->centralWidget());
    host->setGeometry(host->parentWidget()->rect());
    host->show();
    QPointer<PlinketProChooseKeyView> picker = new PlinketProChooseKeyView(PlinketProKeyType::Key_B, host);
    picker->show();
    picker->setFocus();
    h->settle(10);
    QSet<QWidget *> reached;
    // Tab is pressed until a widget comes round a second time, which means that the chain has
    // closed. The limit of 80 ends a walk that never repeats, and the pointer check ends it if a
    // key closes the picker.
    for (int i = 0; i < 80 && picker; ++i) {
        press(Qt::Key_Tab);
        QWidget *f = focused();
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f, picker.data()) << "the picker is no Tab stop of its own";
        if (reached.contains(f))
            break;
        reached.insert(f);
    }
    // Checked after the walk, so the order in which Tab visits the tiles does not matter.
    for (PlinketProCustomImageView *tile : picker->keyViews)
        EXPECT_TRUE(reached.contains(tile)) << tile->accessibleName().toStdString() << " is not reached by Tab";

    for (PlinketProKeyType type : {PlinketProKeyType::Key_ScreenShot, PlinketProKeyType::Key_Turbo}) {
        PlinketProCustomImageView *tile = picker->keyView(type);
        ASSERT_NE(tile, nullptr);
        SCOPED_TRACE(tile->accessibleName().toStdString());
        // The focus is set directly, with Tab as the reason, so the tile shows the mark it would
        // show to a keyboard user wherever it stands in the chain.
        tile->setFocus(Qt::TabFocusReason);
        h->settle(10);
        const QString name = QStringLiteral("picker-%1").arg(int(type));
        EXPECT_GT(drawn(tile, tile->rect(), kFocusBlue, name + QStringLiteral("-focus")), tile->width())
            << "the focused tile is marked";
        press(Qt::Key_Space);
        // The flag and the pixels are checked apart: a tile could hold the choice without drawing
        // it.
        EXPECT_TRUE(tile->isHighlighted);
        // The focus ring lies on the edge: the chosen look fills the inside.
        EXPECT_GT(drawn(tile, tile->rect().adjusted(4, 4, -4, -4), kChosenFill, name + QStringLiteral("-chosen")),
                  tile->width())
            << "the chosen tile shows it";
    }
    // The picker is deleted first, so none is alive when the shared configuration is replaced.
    delete picker;
    PlinketProConfigData::shared().currentPlinketProConfig = PlinketProSingleModel::defaultModel();
}

// The SNorrow super-accessory page: a click on the word under the back
// button's chevron (where the centred title lies) goes back.
TEST_F(ControlsFromTheKeyboard, TheWholeBackButtonTakesTheClick)
{
    h->plug(h->makeDevice(QStringLiteral("norrow-keyboard")));
    h->settle();
    // The device's card must be the one shown, for the button pressed next belongs to whichever
    // device is in front.
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
    QTest::mouseClick(h->home()->configView->configBtn, Qt::LeftButton);
    h->settle(2000);
    auto *page = qobject_cast<SNorrowKBSuperKeyExtenseVC *>(h->home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    QWidget *label = page->backBtn->textField;
    const QPoint at = label->mapTo(h->window(), label->rect().center());
    // QTest delivers a click to the widget it is given, even one that is covered. Asking the
    // window what lies at the point finds the widget a real click would reach.
    QWidget *hit = h->window()->childAt(at);
    ASSERT_NE(hit, nullptr);
    // Either the button itself or a child inside it will do; another widget lying over the title
    // fails here.
    EXPECT_TRUE(hit == page->backBtn || page->backBtn->isAncestorOf(hit)) << hit->metaObject()->className();
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(h->window(), at));
    h->settle();
    // The page may be deleted by now; its pointer is compared but not followed.
    EXPECT_NE(h->home()->currentChildViewController.data(), page) << "the page went back";
}

// The Trevel key panel's category list, opened from its box: the current
// category ringed, Down and Return choose the next one, Escape and Tab
// close it.
TEST_F(ControlsFromTheKeyboard, TheTrevelKeyListWalksWithTheKeys)
{
    h->showHiddenDevices();
    auto *keyboard = qobject_cast<EmulatedTrevelKeyboard *>(h->makeDevice(QStringLiteral("trevel-keyboard")));
    ASSERT_NE(keyboard, nullptr);
    // Stored in the emulated device before it is plugged in, so the profile page has a first row
    // to open further down.
    keyboard->setConfigBlock(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Game")).toBytes());
    h->plug(keyboard);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TrevelKeyboard));
    QTest::mouseClick(h->home()->configView->configBtn, Qt::LeftButton);
    h->settle(5000);
    auto *profiles = qobject_cast<KeyBoardTrevelConfigVC *>(h->home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    // The row's handler is called directly, as reaching this page is preparation and not what is
    // being tested.
    profiles->currentTbView->leftCell(0)->clickHandle();
    h->settle(5000);
    auto *f = qobject_cast<KeyBoardTrevelFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(f, nullptr);
    // Acts as a click on the A key of the keyboard picture, so that the panel has a key to work on
    // before its list is opened.
    KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, KeyConfig::k_A);
    h->settle();
    STrevelKbLeftView *panel = f->leftView;
    SelectTableView *list = panel->selectTb;
    // Focuses the box before clicking it, as a keyboard user would have. The same list object
    // serves each opening, so its visibility tells whether it is open.
    const auto open = [&] {
        panel->firstBtn->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(panel->firstBtn, Qt::LeftButton);
        h->settle(10);
    };
    open();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->tableView->verticalScrollBar()->styleSheet(), KScrollBars::styleSheet());
    const QRect shown(list->mapTo(h->window(), QPoint(0, 0)), list->size());
    EXPECT_TRUE(h->window()->rect().contains(shown)) << "the list ends at " << shown.bottom() << ", below the window";
    EXPECT_EQ(focused(), list);
    // The expected row is worked out from the text on the box. A text that is not in the list
    // gives -1 and stops the test, since no row could then be ringed for it.
    const int current = int(list->datas.indexOf(panel->firstText()));
    ASSERT_GE(current, 0);
    EXPECT_EQ(list->markedRow(), current);
    // Down needs a row below the current one: with the category in row 0, the list must hold at
    // least two entries for row 1 to be chosen.
    ASSERT_LT(current + 1, list->datas.size());
    press(Qt::Key_Down);
    SelectTableViewCell *marked = list->cellAt(current + 1);
    ASSERT_NE(marked, nullptr);
    EXPECT_GT(drawn(marked, marked->rect(), kFocusBlue, QStringLiteral("trevel-key-list")), marked->width());
    const QString next = list->datas.at(current + 1);
    press(Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(panel->firstText(), next);

    open();
    ASSERT_TRUE(list->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    // The box keeps the category chosen with Return, so Escape neither reverts that choice nor
    // takes another.
    EXPECT_EQ(panel->firstText(), next);
    open();
    ASSERT_TRUE(list->isVisible());
    press(Qt::Key_Tab);
    EXPECT_FALSE(list->isVisible()) << "Tab leaves no list open";
    // Being hidden is not enough: a list that kept the focus would go on swallowing the keys.
    EXPECT_NE(focused(), list);
}
