// The macro page's views: the action flow's layout, caret and insertion
// index; the slot and add rows; the editor's totals, loop count, names,
// adding, capture, recording and deleting; the recorder in virtual time;
// the dialogs; and the page's flows against the emulated mouse.

#include "QuessaMouseFixture.h"

#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"
#include "models/quessa_mouse/QuessaMouseMacroInputMonitor.h"
#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMouseDPIStageCardView.h"
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMouseMacroDialogs.h"
#include "models/quessa_mouse/views/QuessaMouseMacroEditorView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroFlowView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroPage.h"
#include "models/quessa_mouse/views/QuessaMouseMacroRows.h"
#include "models/quessa_mouse/views/QuessaMousePopupMenuView.h"

#include "platform/Localizer.h"
#include "support/DrawnMessage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using VT = QuessaMouseMacroActionType;
using VS = QuessaMouseMacroKeyState;

// Builds a key step as a macro would hold it. The name comes from the same table the production
// code offers, so steps that the editor or the recorder makes can be compared with it as a whole.
QuessaMouseMacroAction vKey(quint8 u, VS s) { return {VT::keyboard, u, 0, quessaMouseKeyName(u), s}; }
// A delay keeps its milliseconds in param and shows them as its name. Its value is 0, and its
// state is down although nothing is pressed; the comparisons with delays made by the editor rely
// on that form.
QuessaMouseMacroAction vDelay(quint16 ms) { return {VT::delay, 0, ms, QString::number(ms), VS::down}; }

// Checks the pure layout function without any widget. Chips start 8 in from the edges, are 36
// high, stand 28 apart for the connector, and rows follow each other every 46.
TEST(QuessaMouseMacroFlowTest, ChipsFlowLikeWords)
{
    // The widths go in as whole chips. The frames and the total height, which includes the margin
    // of 8 above and below, come out.
    struct Case {
        const char *what;
        QList<int> widths;
        int width;
        QList<QRect> frames;
        int height;
    };
    // The usable right edge is 300 - 8 = 292. In the first case the third chip would start at 136
    // + 100 + 28 = 264 and end at 364, so it wraps to y = 8 + 46 = 54, and the height is 54 + 36 +
    // 8 = 98. With 156 as the last width, 136 + 156 is exactly 292 and fits. A chip of 150 ends at
    // 286 and would fit too, but another chip follows and its connector does not, so it wraps.
    const Case cases[] = {
        {"three of 100 in 300", {100, 100, 100}, 300,
         {QRect(8, 8, 100, 36), QRect(136, 8, 100, 36), QRect(8, 54, 100, 36)}, 98},
        {"none", {}, 300, {}, 16},
        {"one wider than the view", {400}, 300, {QRect(8, 8, 400, 36)}, 52},
        {"room for the last without its connector", {100, 156}, 300, {QRect(8, 8, 100, 36), QRect(136, 8, 156, 36)}, 52},
        {"no room for the trailing connector", {100, 150, 10}, 300,
         {QRect(8, 8, 100, 36), QRect(8, 54, 150, 36), QRect(186, 54, 10, 36)}, 98},
    };
    for (const Case &c : cases) {
        // The height comes back through the pointer. An empty flow still has its two margins, 16,
        // and a chip wider than the view still takes a single row, 52.
        int h = 0;
        EXPECT_EQ(QuessaMouseMacroDocView::flowFrames(c.widths, c.width, &h), c.frames) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
    }
}

// Drives the flow view directly, without an editor around it. The second argument of reload is
// where the capture placeholder stands; without it only the actions are shown.
TEST(QuessaMouseMacroFlowTest, CaptureChipCaretAndInsertion)
{
    QuessaMouseMacroDocView doc;
    doc.resize(300, 200);
    // Even with no actions the placeholder takes a place in the layout, as one chip of 132 by 36,
    // so the height is that of one row.
    doc.reload({}, 0);
    ASSERT_EQ(doc.itemViews().size(), 1);
    EXPECT_EQ(doc.itemFrames().first(), QRect(8, 8, 132, 36));
    EXPECT_EQ(doc.contentHeight(), 52);

    const QList<QuessaMouseMacroAction> actions{vKey(4, VS::down), vDelay(20), vKey(4, VS::up)};
    // A capture position outside the list is brought back to its nearest end: -3 puts the
    // placeholder first and 9 puts it last. The item is recognised by having no action index,
    // which is different from having index 0.
    doc.reload(actions, -3);
    EXPECT_FALSE(doc.itemActionIndex().first());
    doc.reload(actions, 9);
    EXPECT_FALSE(doc.itemActionIndex().last());
    // Three actions and the placeholder make four items, with a connector between neighbours: 4 -
    // 1 = 3.
    EXPECT_EQ(doc.dashViews().size(), 3);

    doc.reload(actions, std::nullopt);
    const QList<QRect> f = doc.itemFrames();
    ASSERT_EQ(f.size(), 3);
    // The caret stands in the free space beside a chip: 6 before the first one, or 5 past the end
    // of the last one. It reaches 4 above and 4 below the chip, which gives 36 + 4 + 4 = 44.
    EXPECT_EQ(doc.caretFrame(0).topLeft(), QPoint(f[0].x() - 6, f[0].y() - 4));
    // The edge is computed as x plus width because QRect::right() is one less than that.
    EXPECT_EQ(doc.caretFrame(3).topLeft(), QPoint(f[2].x() + f[2].width() + 5, f[2].y() - 4));
    EXPECT_EQ(doc.caretFrame(0).size(), QSize(2, 44));
    // An insertion index counts gaps, not chips, so three actions have the positions 0 to 3, and a
    // point past the last chip gives 3.
    EXPECT_EQ(doc.insertionIndex(QPoint(0, 20)), 0);
    EXPECT_EQ(doc.insertionIndex(QPoint(299, 20)), 3);
    // One point right of the middle of chip 1 already means after it, which is 2. The y of 500
    // lies far below the content and still has to give a position, so a drag released low in the
    // view is not lost.
    EXPECT_EQ(doc.insertionIndex(QPoint(f[1].center().x() + 1, 500)), 2) << "the nearest row";

    // Selection and the delete badge.
    int deleted = -1;
    // The view only reports which action should go. The chip is still there and is clicked again
    // further down, so removing the action is up to whoever set the callback.
    doc.onDelete = [&deleted](int i) { deleted = i; };
    // Items can be action chips or the capture placeholder, so the cast has to be checked before
    // the chip's own members are used.
    auto *chip = qobject_cast<QuessaMouseMacroActionChipView *>(doc.itemViews().at(2));
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(doc.selectedActionIndex, 2);
    EXPECT_EQ(chip->borderColor(), QColor(QStringLiteral("#3799B1")));
    EXPECT_FALSE(chip->deleteBadge->isHidden());
    QTest::mouseClick(chip->deleteBadge, Qt::LeftButton);
    EXPECT_EQ(deleted, 2);
    // A second click on the selected chip takes the selection away again. Pressing the badge in
    // between did not change it.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_FALSE(doc.selectedActionIndex);
    // A delay chip is 22 narrower than a key chip of the same name.
    QuessaMouseMacroActionChipView keyChip({VT::keyboard, 4, 0, QStringLiteral("20"), VS::down});
    // Both chips carry the text 20, so the text width cancels out and only the difference between
    // the two kinds remains.
    QuessaMouseMacroActionChipView delayChip(vDelay(20));
    EXPECT_EQ(keyChip.chipSize.width() - delayChip.chipSize.width(), 22);
}

// Each case sets up a macro and checks the four things a slot row shows: name, tag, tag colour and
// tooltip.
TEST(QuessaMouseMacroRowsTest, SlotRowsTellStateAndBinding)
{
    // The expected texts are the Chinese ones, so the language is fixed first. The localizer is
    // one shared instance, so the change reaches beyond this test until it is set back at the end.
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    struct Case {
        const char *what;
        QuessaMouseMacro macro;
        const char *name;
        const char *tag;
        const char *color;
        const char *tooltip;
    };
    // Slot 2 with a name of its own, five steps and one binding. Delays count as steps, so the tag
    // has to say 5 and not 2.
    QuessaMouseMacro copy = QuessaMouseMacro::empty(2);
    copy.name = QStringLiteral("Copy");
    copy.exists = true;
    copy.actions = {vKey(4, VS::down), vDelay(1), vKey(4, VS::up), vDelay(2), vDelay(3)};
    copy.boundButtons = {MouseButtonID::forward};
    // A macro known to exist whose steps were not read: the list is empty, and the count of 7
    // comes from actionCount alone.
    QuessaMouseMacro unloaded = QuessaMouseMacro::empty(3);
    unloaded.exists = true;
    unloaded.actionCount = 7;
    // Back is put in before forward on purpose. A set has no order, so the row has to bring its
    // own, and the tooltip names forward first.
    QuessaMouseMacro both = QuessaMouseMacro::empty(1);
    both.exists = true;
    both.boundButtons = {MouseButtonID::back, MouseButtonID::forward};
    // The green colour goes with a binding; an unbound macro and an empty slot share the grey. The
    // count is left out when it is not known, as for the last case. The tooltip holds the macro's
    // own name and its bindings, and stays empty when there is neither.
    const Case cases[] = {
        {"bound with actions", copy, "M2 - Copy", "已设置 · 5", "#4EC9B0", "Copy\n已绑定：前进"},
        {"empty", QuessaMouseMacro::empty(1), "M1 - 默认名称", "未录制", "#898989", ""},
        {"not loaded", unloaded, "M3 - 默认名称", "未绑定 · 7", "#898989", ""},
        {"both side buttons", both, "M1 - 默认名称", "已设置", "#4EC9B0", "已绑定：前进、后退"},
    };
    for (const Case &c : cases) {
        // A new row for each case, because the slot is given at construction and no state should
        // carry over from the case before.
        QuessaMouseMacroSlotView row(c.macro.slot);
        row.resize(438, 56);
        row.configure(c.macro);
        EXPECT_EQ(row.nameLabel->text(), QString::fromUtf8(c.name)) << c.what;
        EXPECT_EQ(row.tagLabel->text(), QString::fromUtf8(c.tag)) << c.what;
        EXPECT_EQ(row.tagColor(), QString::fromLatin1(c.color)) << c.what;
        EXPECT_EQ(row.toolTip(), QString::fromUtf8(c.tooltip)) << c.what;
    }
    // The loop above uses only EXPECT, which does not leave the function, so this line is reached
    // even when a case fails.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

// One press can end as a click or as a drag, never both. This test pins the distance that decides
// between them and what a disabled row does.
TEST(QuessaMouseMacroRowsTest, AMoveOfThreePointsMakesADrag)
{
    QWidget window;
    window.resize(300, 200);
    auto *row = new QuessaMouseMacroTypeRowView(QuessaMouseMacroTypeRowView::Kind::delay, &window);
    row->setGeometry(10, 10, 176, 44);
    window.show();
    // Its parts follow the size its owner gives it.
    EXPECT_EQ(row->titleLabel->geometry(), QRect(38, 0, 176 - 38 - 8 - 24, 44));
    // The handle is 12 by 12 and centred in a height of 44: (44 - 12) / 2 = 16.
    EXPECT_EQ(row->handleView->geometry(), QRect(176 - 24, 16, 12, 12));
    int clicks = 0, began = 0, moved = 0, ended = 0;
    row->onClick = [&](auto) { ++clicks; };
    row->onDragBegan = [&](auto, QPoint) { ++began; };
    row->onDragMoved = [&](auto, QPoint) { ++moved; };
    row->onDragEnded = [&](auto, QPoint) { ++ended; };
    // One complete gesture: press at x 20, move sideways by dx, release there. The same steps run
    // for each distance, so only dx decides the outcome.
    const auto gesture = [&](int dx) {
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 20));
        // The move is built by hand so that it carries the left button as held. As in a real move,
        // no button is named as the cause of the event.
        QMouseEvent move(QEvent::MouseMove, QPointF(20 + dx, 20), row->mapToGlobal(QPointF(20 + dx, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &move);
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20 + dx, 20));
    };
    // Two points are still taken as a shaky click: the click fires on release and no drag begins.
    gesture(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(began, 0);
    // At three points the one move event both begins the drag and reports its first position, so
    // began and moved each rise to 1. The release then ends the drag instead of counting as
    // another click.
    gesture(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(ended, 1);
    // Disabling goes through the row's own setter, which also changes its background. The click
    // count staying at 1 shows that the press was not taken.
    row->setEnabledForAdd(false);
    gesture(0);
    EXPECT_EQ(clicks, 1) << "a disabled row takes nothing";
    EXPECT_EQ(row->background(), QColor(QStringLiteral("#242424")));
}

// Runs the editor alone in a window, with no page or mouse behind it. The inherited scheduler
// supplies the time, so holds of many seconds cost nothing and give exact numbers.
class QuessaMouseMacroEditorTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        // The base has to be set up before the editor is made, since the tests expect the editor
        // to read virtual time.
        VirtualTimeTest::SetUp();
        Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
        window.resize(1100, 660);
        // The window is the parent and deletes the editor, so the fixture does not.
        editor = new QuessaMouseMacroEditorView(&window);
        editor->setGeometry(window.rect());
        window.show();
        editor->load(QuessaMouseMacro::empty(1));
    }
    void TearDown() override
    {
        // The language goes back before the base is taken down, so a later test starts in English.
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        VirtualTimeTest::TearDown();
    }
    // The key goes to the window, not to the editor, which is how a key arrives when no field of
    // the editor has the focus. The event loop then runs so that anything the key left queued is
    // done before the caller checks.
    void key(QEvent::Type type, int qtKey)
    {
        QKeyEvent ev(type, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &ev);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Replaces the macro with n key presses. They have no releases, because the tests that use it
    // care only about how many steps there are.
    void fill(int n)
    {
        QuessaMouseMacro m = QuessaMouseMacro::empty(1);
        for (int i = 0; i < n; ++i)
            m.actions << vKey(4, VS::down);
        editor->load(m);
    }

    // Destroyed with the fixture, after TearDown but before the members of the base class, so the
    // editor goes while what the base owns still exists.
    QWidget window;
    QuessaMouseMacroEditorView *editor = nullptr;
};

// Goes through the editor's header and settings by calling the handlers directly; the presses on
// the controls themselves are covered by the settings test.
TEST_F(QuessaMouseMacroEditorTest, TotalsLoopCountAndNames)
{
    QuessaMouseMacro m = QuessaMouseMacro::empty(1);
    m.actions = {vDelay(120), vKey(4, VS::down), vDelay(35)};
    editor->load(m);
    // The count takes in each step, but the duration adds up only the delays: 120 + 35 = 155. The
    // key adds no time.
    EXPECT_EQ(editor->totalLabel->text(), QStringLiteral("总动作: 3 / 960"));
    EXPECT_EQ(editor->durationLabel->text(), QStringLiteral("当前宏时长: 155 ms"));

    // The count is kept between 1 and 255. A number outside is brought to the nearer end, a
    // leading plus is accepted, and text that is no number, or none at all, gives 1.
    const std::pair<const char *, int> loops[] = {{"0", 1}, {"300", 255}, {"+7", 7}, {"-4", 1}, {"ab", 1}, {"", 1}, {"42", 42}};
    for (const auto &[text, value] : loops) {
        // Setting the text from code does not send the signals a line edit gives for user input,
        // so the handler is called by hand. It also writes the corrected number back into the
        // field.
        editor->loopField->setText(QString::fromUtf8(text));
        editor->loopEdited();
        EXPECT_EQ(editor->macro.loopCount, value) << text;
        EXPECT_EQ(editor->loopField->text(), QString::number(value)) << text;
    }
    // The stepper goes on from what was typed and stops at 255 and at 1.
    const std::pair<const char *, QPushButton *> presses[] = {{"254", editor->loopStepper->upButton},
                                                              {"2", editor->loopStepper->downButton}};
    // Two clicks each, so that the second one meets the limit: 254 goes to 255 and stays there,
    // and 2 goes to 1 and stays there.
    for (const auto &[typed, arrow] : presses) {
        editor->loopField->setText(QString::fromUtf8(typed));
        editor->loopEdited();
        arrow->click();
        arrow->click();
        const int bound = arrow == editor->loopStepper->upButton ? 255 : 1;
        EXPECT_EQ(editor->macro.loopCount, bound) << typed;
        EXPECT_EQ(editor->loopField->text(), QString::number(bound)) << typed;
    }
    // Sets a count that differs from the default, so the check after hiding the controls can tell
    // a kept value from a reset one.
    editor->loopField->setText(QStringLiteral("255"));
    editor->loopEdited();

    // The loop controls show only for a macro run once; hiding them keeps the count.
    editor->executionSelected(0);
    EXPECT_TRUE(editor->loopRow->isHidden());
    EXPECT_EQ(editor->macro.loopCount, 255);
    // The numbers are rows of the execution menu, and row 2 is the single run, as the settings
    // test shows by choosing it there.
    editor->executionSelected(2);
    EXPECT_FALSE(editor->loopRow->isHidden());

    QStringList renamed;
    editor->onRename = [&renamed](const QString &n) { renamed << n; };
    // A name is cut to 20 characters: the 25 letters a to y become a to t. Applying that same cut
    // name again changes nothing, so the callback fires only once.
    editor->applyName(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    EXPECT_EQ(editor->macro.name, QStringLiteral("abcdefghijklmnopqrst"));
    editor->applyName(QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(renamed.size(), 1) << "an unchanged name is not reported";
    // An empty name is allowed, and the header then shows the default name in its place.
    editor->applyName(QString());
    EXPECT_EQ(editor->headerNameLabel->text(), QStringLiteral("默认名称"));
    // Escape in the name field drops the typed name.
    editor->macro.name = QStringLiteral("Keep");
    scheduler.advance(1000);
    editor->beginRename();
    ASSERT_TRUE(editor->isRenaming());
    editor->headerNameField->setText(QStringLiteral("Typed"));
    // The key goes to the field itself, since that is what has the focus while a name is typed.
    QTest::keyClick(editor->headerNameField, Qt::Key_Escape);
    EXPECT_FALSE(editor->isRenaming());
    EXPECT_EQ(editor->macro.name, QStringLiteral("Keep"));

    // Forward is shown as side button 1 and back as side button 2. The order in the title is fixed
    // by the function, because a set gives none.
    EXPECT_EQ(QuessaMouseMacroEditorView::bindTitle({MouseButtonID::forward, MouseButtonID::back}),
              QStringLiteral("鼠标 - 侧键 1、侧键 2"));
    EXPECT_EQ(QuessaMouseMacroEditorView::bindTitle({MouseButtonID::back}), QStringLiteral("鼠标 - 侧键 2"));
    EXPECT_EQ(QuessaMouseMacroEditorView::bindTitle({}), QStringLiteral("请选择绑定按键"));
}

// The limit of 960 steps applies to each way of adding, and a way that adds several steps has to
// find room for all of them before it starts.
TEST_F(QuessaMouseMacroEditorTest, AddingStopsAt960)
{
    using K = QuessaMouseMacroTypeRowView::Kind;
    // With no position given the step goes at the end. A new delay is 120 ms until it is changed.
    editor->addAction(K::delay, std::nullopt, std::nullopt, true);
    ASSERT_EQ(editor->macro.actions.size(), 1);
    EXPECT_EQ(editor->macro.actions.first(), vDelay(120));
    // One place is left: the first delay takes it, and the second is refused without dropping
    // anything already there.
    fill(959);
    editor->addAction(K::delay, std::nullopt, std::nullopt, true);
    EXPECT_EQ(editor->macro.actions.size(), 960);
    editor->addAction(K::delay, std::nullopt, std::nullopt, true);
    EXPECT_EQ(editor->macro.actions.size(), 960);
    // A captured key becomes three steps: press, hold and release. From 958 that would be 961, so
    // the capture does not even begin; from 957 it is exactly 960 and may.
    fill(958);
    editor->startKeyCapture(std::nullopt);
    EXPECT_FALSE(editor->isCapturingKey());
    fill(957);
    editor->startKeyCapture(std::nullopt);
    EXPECT_TRUE(editor->isCapturingKey());
    // Ends the open capture, so that the next part starts with the editor at rest.
    editor->cancelKeyCapture();
    // A mouse popup choice at a position.
    fill(2);
    // Choice 5 is put in at position 1, between the two keys. Its three steps take the places 1 to
    // 3 and the old second key moves to 4, which makes five in all. The value 0x10 is the one the
    // recorder gives for a wheel step up.
    editor->insertMouseClick(5, 1);
    ASSERT_EQ(editor->macro.actions.size(), 5);
    EXPECT_EQ(editor->macro.actions[1].value, 0x10);
    EXPECT_EQ(editor->macro.actions[2].param, 120);
    EXPECT_EQ(editor->macro.actions[3].keyState, VS::up);
}

// A capture needs a press, the time it was held and its end. Virtual time sets the hold exactly.
TEST_F(QuessaMouseMacroEditorTest, KeyCaptureTakesTheFirstKeyAndItsHold)
{
    editor->startKeyCapture(std::nullopt);
    EXPECT_FALSE(editor->emptyHintBox->isVisible()) << "a capture on an empty macro hides the hint";
    key(QEvent::KeyPress, Qt::Key_A);
    scheduler.advance(250);
    // A is never released here. The events of B end its hold at 250 ms, and B itself leaves no
    // step.
    key(QEvent::KeyPress, Qt::Key_B);
    key(QEvent::KeyRelease, Qt::Key_B);
    ASSERT_EQ(editor->macro.actions.size(), 3);
    EXPECT_EQ(editor->macro.actions[0], vKey(4, VS::down));
    EXPECT_EQ(editor->macro.actions[1], vDelay(250));
    EXPECT_EQ(editor->macro.actions[2], vKey(4, VS::up));
    EXPECT_FALSE(editor->isCapturingKey());

    // A hold under 1 ms is the default delay; a 40 s hold is capped.
    const std::pair<int, int> holds[] = {{0, 120}, {40000, 32767}};
    // At the lower end a hold of 0 would give a delay of nothing, so the default of 120 is used.
    // At the upper end 40000 is cut to 32767.
    for (const auto &[hold, delay] : holds) {
        editor->load(QuessaMouseMacro::empty(1));
        // This time the position is given. On an empty macro 0 is the start and the end at once,
        // so the three steps come out in the same places.
        editor->startKeyCapture(0);
        key(QEvent::KeyPress, Qt::Key_C);
        scheduler.advance(hold);
        key(QEvent::KeyRelease, Qt::Key_C);
        ASSERT_EQ(editor->macro.actions.size(), 3);
        EXPECT_EQ(editor->macro.actions[1].param, delay);
    }

    // Escape cancels and is not passed on.
    editor->load(QuessaMouseMacro::empty(1));
    editor->startKeyCapture(std::nullopt);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &esc);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isCapturingKey());
    // A cancelled capture leaves no trace, not even part of the three steps.
    EXPECT_TRUE(editor->macro.actions.isEmpty());
}

// Calls recordedEvent directly with chosen gaps, so the rules for storing a recording are tested
// apart from the monitor that measures them.
TEST_F(QuessaMouseMacroEditorTest, RecordingDeletingAndClearing)
{
    editor->recordTapped();
    ASSERT_TRUE(editor->recorder() && editor->recorder()->isRunning());
    // While a recording runs, steps cannot be added by hand, which would otherwise mix with the
    // recorded ones.
    EXPECT_FALSE(editor->typeRows[0]->isEnabledForAdd);
    // The second argument is the time since the event before. On an empty macro the 500 ms would
    // only be waiting ahead of the first step, so it is left out.
    editor->recordedEvent(vKey(4, VS::down), 500);
    ASSERT_EQ(editor->macro.actions.size(), 1) << "no delay at the start";
    // From the second event on, the gap is stored as a delay ahead of the key, which gives 1 + 2 =
    // 3 steps.
    editor->recordedEvent(vKey(4, VS::up), 100);
    EXPECT_EQ(editor->macro.actions.size(), 3);
    // Cancel stops the recorder.
    bool cancelled = false;
    editor->onCancel = [&cancelled] { cancelled = true; };
    editor->cancelTapped();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(editor->recorder());

    // Recording goes on after the steps already there. With 959 of them, an event with a gap needs
    // two places and is refused as a whole, so no delay is left without its key. The same event
    // with no gap needs one place and still fits.
    fill(959);
    editor->recordTapped();
    editor->recordedEvent(vKey(4, VS::down), 20);
    EXPECT_EQ(editor->macro.actions.size(), 959) << "no room for the delay and the key";
    editor->recordedEvent(vKey(4, VS::down), 0);
    EXPECT_EQ(editor->macro.actions.size(), 960);
    editor->stopRecording();

    QuessaMouseMacro m = QuessaMouseMacro::empty(1);
    m.actions = {vDelay(5), vKey(4, VS::down), vDelay(10), vKey(4, VS::up), vDelay(7)};
    editor->load(m);
    // Index 2 is the delay between the press and the release of one key. Deleting it takes the
    // whole group, steps 1 to 3, since a press left without its release would stay held. The
    // delays on both sides belong to no group and remain.
    editor->deleteActionGroup(2);
    EXPECT_EQ(editor->macro.actions, (QList<QuessaMouseMacroAction>{vDelay(5), vDelay(7)}));
    // A delay outside a key's press and release is a group by itself, so only the 5 goes.
    editor->deleteActionGroup(0);
    EXPECT_EQ(editor->macro.actions, (QList<QuessaMouseMacroAction>{vDelay(7)}));
    editor->clearTapped();
    EXPECT_TRUE(editor->macro.actions.isEmpty());
    EXPECT_TRUE(editor->emptyHintBox->isVisible());
}

// Pressing done must not lose a name that is still being typed.
TEST_F(QuessaMouseMacroEditorTest, DoneWhileRenamingAppliesTheNameFirst)
{
    scheduler.advance(1000);
    editor->beginRename();
    // The spaces around the name show that it is trimmed on the way to both callbacks.
    editor->headerNameField->setText(QStringLiteral("  Fire  "));
    QList<QString> events;
    // Both callbacks write into one list, because their order matters: the name is reported first,
    // and the macro saved after it already carries that name.
    editor->onRename = [&events](const QString &n) { events << QStringLiteral("rename ") + n; };
    editor->onSave = [&events](const QuessaMouseMacro &m) { events << QStringLiteral("save ") + m.name; };
    editor->doneTapped();
    EXPECT_EQ(events, (QList<QString>{QStringLiteral("rename Fire"), QStringLiteral("save Fire")}));
}

// The settings controls are the kit's: a press on each opens its choice,
// and what is chosen shows on it.
TEST_F(QuessaMouseMacroEditorTest, SettingsControlsOpenTheirChoices)
{
    // Starts from a macro that is not at its defaults, so the controls have to show what was
    // loaded.
    QuessaMouseMacro m = QuessaMouseMacro::empty(2);
    m.execution = QuessaMouseMacroExecution::hold;
    m.loopCount = 9;
    editor->load(m);
    EXPECT_EQ(editor->executionDropdown->titleLabel->text(), QStringLiteral("长按执行"));
    EXPECT_EQ(editor->bindDropdown->titleLabel->text(), QStringLiteral("请选择绑定按键"));
    EXPECT_TRUE(editor->loopRow->isHidden());

    QTest::mouseClick(editor->executionDropdown, Qt::LeftButton);
    QuessaMousePopupMenuView *popup = editor->activePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->rows().size(), 3);
    // The menu opens with the current choice marked. Row 1 is the run while held.
    EXPECT_TRUE(popup->rows()[1]->isSelected);
    // Choosing a row closes the menu and applies the choice at once. The old popup pointer is not
    // used after this.
    QTest::mouseClick(popup->rows()[2], Qt::LeftButton);
    EXPECT_EQ(editor->activePopup(), nullptr);
    EXPECT_EQ(editor->macro.execution, QuessaMouseMacroExecution::once);
    EXPECT_EQ(editor->executionDropdown->titleLabel->text(), QStringLiteral("单次执行"));
    EXPECT_FALSE(editor->loopRow->isHidden());
    // The loaded count of 9 was kept while its controls were hidden.
    EXPECT_EQ(editor->loopField->text(), QStringLiteral("9"));
    editor->loopStepper->upButton->click();
    EXPECT_EQ(editor->macro.loopCount, 10) << "the stepper starts from the loaded count";
    editor->loopField->setText(QStringLiteral("20"));
    // The field holds 20, but nothing has taken it over yet. The key has to read the text first
    // and then step, which gives 19; stepping from the stored 10 would give 9.
    QTest::keyClick(editor->loopField, Qt::Key_Down);
    EXPECT_EQ(editor->macro.loopCount, 19) << "the arrow keys count on from what is typed";
    EXPECT_EQ(editor->loopField->text(), QStringLiteral("19"));

    // Opened from the keyboard this time, so the dropdown must answer to Space when it has the
    // focus and not only to the mouse.
    editor->bindDropdown->setFocus();
    QTest::keyClick(editor->bindDropdown, Qt::Key_Space);
    QuessaMouseBindButtonDialog *dialog = editor->bindDialog();
    ASSERT_NE(dialog, nullptr);
    // Taps the chip through its callback and confirms through the handler. The choice reaches the
    // macro only with the confirmation.
    dialog->diagram->chipViews.value(MouseButtonID::back)->onTap();
    dialog->confirmTapped();
    EXPECT_EQ(editor->macro.boundButtons, (QSet<MouseButtonID>{MouseButtonID::back}));
    EXPECT_EQ(editor->bindDropdown->titleLabel->text(), QStringLiteral("鼠标 - 侧键 2"));

    scheduler.advance(1000);
    // One button has two jobs, and its image tells which: the first press opens the name field and
    // shows the check, the second takes the typed name and brings the pencil back.
    QTest::mouseClick(editor->headerWrench, Qt::LeftButton);
    EXPECT_TRUE(editor->isRenaming());
    EXPECT_EQ(editor->headerWrench->imageName(), QStringLiteral("quessa_macro_check"));
    editor->headerNameField->setText(QStringLiteral("Burst"));
    QTest::mouseClick(editor->headerWrench, Qt::LeftButton);
    EXPECT_FALSE(editor->isRenaming());
    EXPECT_EQ(editor->macro.name, QStringLiteral("Burst"));
    EXPECT_EQ(editor->headerWrench->imageName(), QStringLiteral("quessa_macro_pencil"));
}

// The drag is driven by its begin and end calls, with points in window coordinates, the way the
// type rows report theirs.
TEST_F(QuessaMouseMacroEditorTest, DraggingADelayDropsItAtTheCaret)
{
    QuessaMouseMacro m = QuessaMouseMacro::empty(1);
    m.actions = {vDelay(1), vDelay(2), vDelay(3)};
    editor->load(m);
    // The frames are read right away, so the layout must be brought up to date first.
    editor->actionDoc->layoutNow();
    const QRect third = editor->actionDoc->itemFrames().at(2);
    // Two points inside the left edge of the third chip is still left of its middle, so the caret
    // goes before it, at index 2.
    const QPoint over = editor->actionDoc->mapTo(&window, QPoint(third.x() + 2, third.center().y()));
    editor->beginDrag(QuessaMouseMacroTypeRowView::Kind::delay, over);
    EXPECT_EQ(editor->actionDoc->caretIndex, 2);
    // Released over the left panel: still at the last caret position.
    const QPoint left = editor->leftPanel->mapTo(&window, QPoint(50, 50));
    // The release point is outside the flow and gives no position of its own, so the caret's 2 is
    // used. The new delay lands between 2 and 3.
    editor->endDrag(QuessaMouseMacroTypeRowView::Kind::delay, left);
    ASSERT_EQ(editor->macro.actions.size(), 4);
    EXPECT_EQ(editor->macro.actions[2], vDelay(120));
    // The picture that follows the pointer must be gone once the drag has ended.
    EXPECT_FALSE(editor->dragGhost());
    // Over the add rows: nothing.
    editor->beginDrag(QuessaMouseMacroTypeRowView::Kind::delay, over);
    // Letting go over the rows the drag came from takes it back, even though the caret had a
    // position.
    editor->endDrag(QuessaMouseMacroTypeRowView::Kind::delay, editor->typePanel->mapTo(&window, QPoint(20, 20)));
    EXPECT_EQ(editor->macro.actions.size(), 4);
}

// Runs the input monitor against a plain window and collects each reported event with its time.
// The editor takes no part.
class QuessaMouseMacroRecorderTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        window.resize(200, 200);
        window.show();
        // The number beside each action is in milliseconds: the gap before a press, or the hold
        // before a release.
        monitor.onEvent = [this](const QuessaMouseMacroAction &a, int d) { got.append({a, d}); };
    }
    // Lets work queued by an event finish before the test looks at the list.
    void flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Modifiers are never set on these events, not even after Shift was pressed. The monitor has
    // to remember the Shift from its own press.
    void keyEvent(QEvent::Type t, int k)
    {
        QKeyEvent ev(t, k, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &ev);
        flush();
    }
    void mouse(QEvent::Type t, Qt::MouseButton b)
    {
        // On a press the button is already among the held ones and on a release it no longer is,
        // as Qt itself reports them.
        QMouseEvent ev(t, QPointF(10, 10), QPointF(10, 10), b, t == QEvent::MouseButtonPress ? b : Qt::NoButton,
                       Qt::NoModifier);
        // Mouse and wheel events go to the window handle, not to the widget, so they take the way
        // real input takes through Qt.
        QCoreApplication::sendEvent(window.windowHandle(), &ev);
        flush();
    }
    void wheel(int dy)
    {
        // Qt counts wheel angles in eighths of a degree, and 120 is one notch of a common wheel.
        // The sign gives the direction.
        QWheelEvent ev(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.windowHandle(), &ev);
        flush();
    }

    QWidget window;
    QuessaMouseMacroInputMonitor monitor;
    QList<std::pair<QuessaMouseMacroAction, int>> got;
};

// Each time is measured from the event before it. For the first press that is the start of the
// monitor, hence 500. The release comes 100 after its press, and B comes 300 after that release.
TEST_F(QuessaMouseMacroRecorderTest, PressesCarryTheGapAndReleasesTheHold)
{
    monitor.start();
    scheduler.advance(500);
    keyEvent(QEvent::KeyPress, Qt::Key_A);
    scheduler.advance(100);
    keyEvent(QEvent::KeyRelease, Qt::Key_A);
    scheduler.advance(300);
    keyEvent(QEvent::KeyPress, Qt::Key_B);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], (std::pair{vKey(4, VS::down), 500}));
    EXPECT_EQ(got[1], (std::pair{vKey(4, VS::up), 100}));
    EXPECT_EQ(got[2], (std::pair{vKey(5, VS::down), 300}));

    // Shift and 1 name the symbol.
    got.clear();
    keyEvent(QEvent::KeyPress, Qt::Key_Shift);
    keyEvent(QEvent::KeyPress, Qt::Key_1);
    ASSERT_EQ(got.size(), 2);
    // 0xE1 is the USB keyboard usage of the left Shift key. The following 1 is named by the
    // character it would type with Shift held.
    EXPECT_EQ(got[0].first.value, 0xE1);
    EXPECT_EQ(got[1].first.name, QStringLiteral("!"));
}

TEST_F(QuessaMouseMacroRecorderTest, ButtonsAndWheelTicks)
{
    monitor.start();
    // The side buttons do not follow Qt's order: back is 5 and forward is 4.
    const std::pair<Qt::MouseButton, quint8> buttons[] = {
        {Qt::LeftButton, 1}, {Qt::RightButton, 2}, {Qt::MiddleButton, 3}, {Qt::BackButton, 5}, {Qt::ForwardButton, 4}};
    for (const auto &[b, code] : buttons) {
        got.clear();
        mouse(QEvent::MouseButtonPress, b);
        scheduler.advance(40);
        mouse(QEvent::MouseButtonRelease, b);
        ASSERT_EQ(got.size(), 2) << code;
        EXPECT_EQ(got[0].first.value, code);
        EXPECT_EQ(got[1].first.keyState, VS::up);
        EXPECT_EQ(got[1].second, 40);
    }
    got.clear();
    // Moves well away from the last button event, so the first tick cannot count as following
    // another one too closely.
    scheduler.advance(1000);
    wheel(120);
    scheduler.advance(30);
    wheel(120); // under 0.05 s: dropped
    // A wheel has no release of its own, so the monitor makes one 120 ms after the tick. With the
    // 30 ms already passed, 90 more reach exactly that moment.
    scheduler.advance(90);
    flush();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].first.value, 0x10);
    EXPECT_EQ(got[1].first.keyState, VS::up);
    EXPECT_EQ(got[1].second, 120);
    // Ignored events and a stopped monitor record nothing.
    got.clear();
    // The filter decides for each event, and true keeps it out of the recording.
    monitor.ignoreEvent = [](const QEvent *) { return true; };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(got.isEmpty());
    monitor.ignoreEvent = {};
    // Puts enough time between the ticks for the next one to count.
    scheduler.advance(200);
    wheel(-120);
    // The press of this tick is already reported, but its release is still waiting. Stopping must
    // drop it, or it would arrive in the 200 ms that follow.
    monitor.stop();
    scheduler.advance(200);
    flush();
    ASSERT_EQ(got.size(), 1) << "the release after stop is dropped";
    EXPECT_EQ(got[0].first.value, 0x11);
}

// A macro may come in bound to both side buttons, but a choice made here leaves one or none.
TEST(QuessaMouseMacroDialogsTest, BindDialogChoosesOneOrNone)
{
    QWidget host;
    host.resize(900, 600);
    auto *dialog = new QuessaMouseBindButtonDialog({MouseButtonID::forward, MouseButtonID::back});
    dialog->present(&host);
    EXPECT_TRUE(dialog->diagram->chipViews.value(MouseButtonID::forward)->isSelected);
    EXPECT_TRUE(dialog->diagram->chipViews.value(MouseButtonID::back)->isSelected);
    EXPECT_TRUE(dialog->diagram->hasDrawing());
    // Tapping one of two selected buttons keeps that one and drops the other. Tapping the only
    // selected one clears it.
    QTest::mouseClick(dialog->diagram->chipViews.value(MouseButtonID::back), Qt::LeftButton);
    EXPECT_EQ(dialog->selection, (QSet<MouseButtonID>{MouseButtonID::back}));
    QTest::mouseClick(dialog->diagram->chipViews.value(MouseButtonID::back), Qt::LeftButton);
    EXPECT_TRUE(dialog->selection.isEmpty());
    // An optional tells a confirmed empty choice, which means no binding, from no report at all.
    std::optional<QSet<MouseButtonID>> result;
    bool inTree = true;
    // Looks for the dialog from inside the callback, since only there can it be seen whether it
    // had already left its host.
    dialog->onConfirm = [&](const QSet<MouseButtonID> &s) {
        result = s;
        inTree = host.findChild<QuessaMouseBindButtonDialog *>() != nullptr;
    };
    dialog->confirmTapped();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());
    EXPECT_FALSE(inTree) << "removed before it reports";
}

// What a file says is checked when it is loaded, and the confirmation passes on only a macro that
// was accepted.
TEST(QuessaMouseMacroDialogsTest, ImportDialogTakesOnlyMacroFiles)
{
    QTemporaryDir dir;
    // Returns the path of the written file. The file closes when f goes out of scope, so its bytes
    // are on disk before a dialog reads it.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString good = write("good.json", QJsonDocument(QJsonObject{{"type", "quessa_mouse_macro"}, {"name", "X"},
                                                                      {"actions", QJsonArray{QJsonObject{{"type", 3}, {"param", 9}}}}})
                                                .toJson());
    // This is valid JSON, so it is refused for its type and not for its syntax.
    const QString bad = write("bad.json", "{\"type\": \"other\"}");
    QWidget host;
    host.resize(900, 600);
    auto *dialog = new QuessaMouseMacroImportDialog(&host);
    std::optional<std::pair<int, QuessaMouseMacro>> confirmed;
    dialog->onConfirm = [&](int slot, const QuessaMouseMacro &m) { confirmed = {slot, m}; };
    // Confirming too early does nothing, and the dialog stays usable for the next steps.
    dialog->confirmTapped();
    EXPECT_FALSE(confirmed) << "nothing without a file";
    dialog->loadFile(good);
    EXPECT_EQ(dialog->fileValueLabel->text(), QStringLiteral("good.json"));
    dialog->selectSlot(3);
    dialog->confirmTapped();
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->first, 3);
    // The slot and the id both follow the slot chosen in the dialog. The file names neither.
    EXPECT_EQ(confirmed->second.slot, 3);
    EXPECT_EQ(confirmed->second.macroID, 3);
    // Clears the first result, so the last check can only see a new report.
    confirmed.reset();
    // The name of the refused file is shown in red, and the good macro loaded before is given up.
    // Otherwise confirming would import something other than the file shown.
    dialog->loadFile(bad);
    EXPECT_EQ(dialog->fileValueColor(), QStringLiteral("#E5534B"));
    dialog->confirmTapped();
    EXPECT_FALSE(confirmed) << "a bad file drops the earlier macro";
}

// --- The page against the emulated mouse ---------------------------------------------------------

class QuessaMouseMacroPageTest : public QuessaMouseTest
{
protected:
    void SetUp() override
    {
        // The base brings the hub and the emulated mouse, and the page needs the hub at
        // construction.
        QuessaMouseTest::SetUp();
        window.resize(1100, 700);
        page = new QuessaMouseMacroPage(&hub, &window);
        page->setGeometry(window.rect());
        window.show();
    }
    // Owns the page. As a member of this class it is destroyed before those of the base, so the
    // page goes before them.
    QWidget window;
    QuessaMouseMacroPage *page = nullptr;
};

// Reading a macro takes time, and the editor may have moved on to another slot when the answer
// comes.
TEST_F(QuessaMouseMacroPageTest, ALateReadAfterCancelIsDropped)
{
    // The two macros differ in length, two steps and three, so the count tells whose content the
    // editor shows.
    mouse->putMacro(1, QByteArray::fromHex("02040304"));
    mouse->putMacro(2, QByteArray::fromHex("0205200A0305"));
    page->reloadMacros();
    settle();
    ASSERT_EQ(page->macros().size(), 3);
    page->openEditor(1);
    EXPECT_EQ(page->editorView->emptyHint->text(), L(QStringLiteral("读取中…")));
    // Closed before settle() runs, so the read of M1 is still under way when M2 is opened.
    page->closeEditor();
    page->openEditor(2);
    // Both reads finish here. Only the one for the open slot may fill the editor.
    settle();
    EXPECT_FALSE(page->editorView->isHidden());
    EXPECT_EQ(page->editorView->macro.slot, 2);
    ASSERT_EQ(page->editorView->macro.actions.size(), 3) << "only M2's content";
    EXPECT_EQ(page->editorView->macro.actions[1].param, 10);
    page->closeEditor();
    settle();
    EXPECT_TRUE(page->editorView->isHidden());
}

// A binding moves in two writes, and their order matters: the old button gets its function back
// before the new one is bound, so the macro is never on both.
TEST_F(QuessaMouseMacroPageTest, SaveThenMoveTheBindingOneButtonAtATime)
{
    mouse->putMacro(1, QByteArray::fromHex("02040304"));
    // The mappings are keyed by a high byte, 0 here, and the button code in the low byte. Code 5
    // is forward, as the read binding confirms.
    mouse->mappings.insert(quint16(0 << 8 | 5), QByteArray::fromHex("120001"));
    page->reloadMacros();
    settle();
    ASSERT_EQ(page->macros()[0].boundButtons, (QSet<MouseButtonID>{MouseButtonID::forward}));
    page->openEditor(1);
    settle();
    // Replaces the editor's macro as a whole, which stands for choosing the other button in the
    // dialog.
    QuessaMouseMacro edited = page->editorView->macro;
    edited.boundButtons = {MouseButtonID::back};
    page->editorView->macro = edited;
    // Empty until the page reports, so a save that never ends is not mistaken for one that failed.
    std::optional<bool> finished;
    QObject::connect(page, &QuessaMouseMacroPage::saveFinished, [&finished](bool ok) { finished = ok; });
    // Remembers how many packets were sent, so that only those of the save are looked at.
    const qsizetype before = packets().size();
    page->editorView->doneTapped();
    advance(2000); // within the toast's 2.5 s
    ASSERT_EQ(finished, true);
    EXPECT_TRUE(page->editorView->isHidden());
    // Forward given back its own function first, then back bound.
    QList<QByteArray> writes;
    for (const QByteArray &p : packets().mid(before))
        if (p.at(4) == 0x03 && p.at(5) == 0x00)
            writes << p.mid(6, 7);
    // Stops here if a write is missing, because the list is indexed next.
    ASSERT_GE(writes.size(), 2);
    // Seven bytes were cut from each packet, but this write is compared in its first six only.
    EXPECT_EQ(writes[0].left(6), QByteArray::fromHex("000500010105"));
    EXPECT_EQ(writes[1], QByteArray::fromHex("00040012020001"));
    ASSERT_TRUE(page->toast());
    EXPECT_TRUE(page->toast()->success());

    // A failed save keeps the editor open with a failure toast.
    page->openEditor(2);
    settle();
    // Makes the save fail at the mouse. The fault is set after the editor was filled, so the
    // reading is not touched by it.
    mouse->failCommands.insert(0x0401);
    QuessaMouseMacro two = page->editorView->macro;
    two.actions = {vKey(6, VS::down), vKey(6, VS::up)};
    page->editorView->macro = two;
    page->editorView->doneTapped();
    advance(2000); // within the toast's 2.5 s
    EXPECT_EQ(finished, false);
    EXPECT_FALSE(page->editorView->isHidden());
    ASSERT_TRUE(page->toast());
    EXPECT_FALSE(page->toast()->success());
}

// The way a macro runs is part of the button's mapping, not of the macro's steps. A change to it
// alone therefore has to write the binding again, although the button stays the same.
TEST_F(QuessaMouseMacroPageTest, ChangingOnlyHowABoundMacroRunsBindsItsButtonAgain)
{
    mouse->putMacro(1, QByteArray::fromHex("02040304"));
    mouse->mappings.insert(quint16(0 << 8 | 5), QByteArray::fromHex("120001")); // toggle
    std::optional<bool> finished;
    QObject::connect(page, &QuessaMouseMacroPage::saveFinished, [&finished](bool ok) { finished = ok; });
    struct Case {
        const char *name;
        QuessaMouseMacroExecution execution;
        quint16 loops;
        QByteArray mapping; // the forward button's, afterwards
    };
    // The cases build on each other: each starts from the mapping the one before has left. For a
    // single run the mapping ends in the loop count, 03 and then 05; the run while held carries
    // none.
    const QList<Case> cases = {
        {"toggle to once, three times", QuessaMouseMacroExecution::once, 3, QByteArray::fromHex("10000103")},
        {"only the loop count", QuessaMouseMacroExecution::once, 5, QByteArray::fromHex("10000105")},
        {"once to hold", QuessaMouseMacroExecution::hold, 5, QByteArray::fromHex("110001")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loads from the mouse again, so the editor starts from what was really stored and not
        // from what the page remembers.
        page->reloadMacros();
        settle();
        page->openEditor(1);
        settle();
        QuessaMouseMacro edited = page->editorView->macro;
        ASSERT_EQ(edited.boundButtons, (QSet<MouseButtonID>{MouseButtonID::forward}));
        edited.execution = c.execution;
        edited.loopCount = c.loops;
        page->editorView->macro = edited;
        // Forgets the result of the case before, which would otherwise pass for this one.
        finished.reset();
        page->editorView->doneTapped();
        settle();
        EXPECT_EQ(finished, true);
        // Compared as hex text, so that a failure prints readable bytes.
        EXPECT_EQ(mouse->mappings.value(quint16(0 << 8 | 5)).toHex(), c.mapping.toHex());
    }

    // A mouse that refuses the new binding: the page does not say it saved.
    page->reloadMacros();
    settle();
    page->openEditor(1);
    settle();
    QuessaMouseMacro edited = page->editorView->macro;
    // The macro runs while held at this point, so toggle is a real change and needs the write that
    // is about to be refused.
    edited.execution = QuessaMouseMacroExecution::toggle;
    page->editorView->macro = edited;
    mouse->failCommands.insert(0x0300);
    page->editorView->doneTapped();
    advance(2000); // within the toast's 2.5 s
    EXPECT_EQ(finished, false);
    ASSERT_TRUE(page->toast());
    EXPECT_FALSE(page->toast()->success());
    EXPECT_FALSE(page->editorView->isHidden());
}

// Saves without editing. What comes back must mean the same as what was read, even where it is
// written differently.
TEST_F(QuessaMouseMacroPageTest, OpeningAndSavingAMacroKeepsWhatTheMouseHeld)
{
    // Wheel steps, a Shift sent as a key step, and a stream longer than
    // the editor holds.
    const QByteArray wheels = QByteArray::fromHex("10012014100110FF02E1021E031E03E1");
    mouse->putMacro(1, wheels);
    // A thousand steps of two bytes each, which is 40 more than the editor takes.
    mouse->putMacro(2, QByteArray::fromHex("0204").repeated(1000));
    page->reloadMacros();
    settle();
    page->openEditor(1);
    settle();
    // Four steps of wheel and delay, then Shift down, 1 down, 1 up and Shift up. The 1 is read
    // while Shift is held, so it is named by its symbol.
    ASSERT_EQ(page->editorView->macro.actions.size(), 8);
    EXPECT_EQ(page->editorView->macro.actions[5].name, QStringLiteral("!"));
    page->editorView->doneTapped();
    settle();
    // No wheel step doubled; the Shift goes back as the modifier step the
    // application writes.
    EXPECT_EQ(mouse->macros.value(1).data.toHex(), QByteArray("10012014100110ff" "0902021e031e0a02"));

    page->openEditor(2);
    settle();
    // The surplus is cut on reading, so the editor never holds more than a save allows.
    EXPECT_EQ(page->editorView->macro.actions.size(), QuessaMouseMacroLimits::maxActions);
    std::optional<bool> finished;
    QObject::connect(page, &QuessaMouseMacroPage::saveFinished, [&finished](bool ok) { finished = ok; });
    page->editorView->doneTapped();
    settle();
    EXPECT_EQ(finished, true) << "what the editor shows can be saved";
}

// The slot list and a macro's steps are read separately, and a row shows a count only once the
// steps have been read.
TEST_F(QuessaMouseMacroPageTest, RowsCountTheActionsOnceTheyWereRead)
{
    mouse->putSampleMacros();
    page->reloadMacros();
    settle();
    // Reads the tags afresh at each call, so it also shows rows that were rebuilt or changed in
    // between.
    const auto tags = [this] {
        QStringList t;
        for (QuessaMouseMacroSlotView *row : page->slotViews)
            t << row->tagLabel->text();
        return t;
    };
    const QString set = L(QStringLiteral("已设置")), unbound = L(QStringLiteral("未绑定")),
                  empty = L(QStringLiteral("未录制"));
    EXPECT_EQ(tags(), (QStringList{set, unbound, empty})) << "the slot list reads no events";

    // Opening M1 reads its 11 actions: its row counts them from then on,
    // also after the list is loaded again.
    page->openEditor(1);
    settle();
    page->closeEditor();
    // Checked right after closing, without waiting: the count came with the read and needs no new
    // one.
    EXPECT_EQ(tags(), (QStringList{set + QStringLiteral(" · 11"), unbound, empty}));
    page->reloadMacros();
    settle();
    EXPECT_EQ(tags(), (QStringList{set + QStringLiteral(" · 11"), unbound, empty}));

    // A save into M3 counts what it read back.
    page->openEditor(3);
    settle();
    // The slot was empty, so both the tag and the count have to change. M3 has no binding and is
    // shown as such, and M1 keeps its 11.
    QuessaMouseMacro three = page->editorView->macro;
    three.actions = {vKey(6, VS::down), vKey(6, VS::up)};
    page->editorView->macro = three;
    page->editorView->doneTapped();
    settle();
    EXPECT_EQ(tags(), (QStringList{set + QStringLiteral(" · 11"), unbound, unbound + QStringLiteral(" · 2")}));
}

// One run through a slot's life from the page: refused deletion, import, then deletion with its
// question.
TEST_F(QuessaMouseMacroPageTest, DeleteImportAndToasts)
{
    page->reloadMacros();
    settle();
    page->confirmDelete(1);
    ASSERT_TRUE(page->toast());
    EXPECT_EQ(page->toast()->label->text(), L(QStringLiteral("该位置还没有宏")));
    EXPECT_FALSE(window.findChild<QuessaMouseConfirmDialog *>()) << "no question for an empty slot";

    // A second toast replaces the first and lives its own 2.5 s.
    advance(2000);
    // The first toast would end at 2.5 s. This one starts at 2 s, so at 3 s it must still be there
    // although the first one's time is over, and at 4.6 s its own end at 4.5 s has passed.
    page->showToast(QStringLiteral("two"), true);
    advance(1000);
    ASSERT_TRUE(page->toast());
    EXPECT_EQ(page->toast()->label->text(), QStringLiteral("two"));
    advance(1600);
    EXPECT_FALSE(page->toast());

    // Import into M3.
    page->importTapped();
    // A second press while the dialog is open must not put another one on top.
    page->importTapped();
    EXPECT_EQ(window.findChildren<QuessaMouseMacroImportDialog *>().size(), 1);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("m.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first step gives no state and is taken as a press, and state 2 is the release. Together
    // they are the four bytes the mouse must hold afterwards.
    f.write(QJsonDocument(QJsonObject{{"type", "quessa_mouse_macro"},
                                      {"actions", QJsonArray{QJsonObject{{"type", 1}, {"value", 4}},
                                                             QJsonObject{{"type", 1}, {"value", 4}, {"state", 2}}}}})
                .toJson());
    // The file stays in scope, so it is closed here to get its bytes to disk before the dialog
    // reads it.
    f.close();
    page->importDialog()->loadFile(f.fileName());
    page->importDialog()->selectSlot(3);
    page->importDialog()->confirmTapped();
    settle();
    EXPECT_EQ(mouse->macros.value(3).data, QByteArray::fromHex("02040304"));
    EXPECT_FALSE(page->importDialog());
    ASSERT_EQ(page->macros().size(), 3);
    EXPECT_TRUE(page->macros()[2].exists);

    // Delete it after the question.
    page->confirmDelete(3);
    auto *question = window.findChild<QuessaMouseConfirmDialog *>();
    ASSERT_TRUE(question);
    // Only the answer to the question deletes. Until then the macro stays on the mouse.
    question->confirmTapped();
    settle();
    EXPECT_FALSE(mouse->macros.contains(3));
}

// A macro file imported into M3, its data written but answered only after
// the engine gave up on it: the macro is read back, so the import is told
// as done. Its read-back unanswered too: the import is told as failed, and
// the list stays unread until a load reads M3, then shows it.
TEST_F(QuessaMouseMacroPageTest, AnImportAnsweredLateEndsAsWhatTheMouseHolds)
{
    using Fault = EmulatedDevice::RequestFault;
    // The requests that write and read a macro's data. The faults are aimed at these two, so the
    // rest of the exchange runs normally.
    constexpr quint32 kWriteData = 0x0403, kReadData = 0x0483;
    struct Case {
        const char *what;
        bool readBackUnanswered;
        QString told;
    };
    // The mouse takes the data in both cases. They differ only in whether the page can find that
    // out, and so in what it may tell.
    const Case cases[] = {
        {"answered late", false, L(QStringLiteral("已成功导入至 M%1")).arg(3)},
        {"answered late, its read-back unanswered", true, L(QStringLiteral("导入失败，请检查文件是否正确"))},
    };
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("m.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{"type", "quessa_mouse_macro"},
                                      {"actions", QJsonArray{QJsonObject{{"type", 1}, {"value", 4}},
                                                             QJsonObject{{"type", 1}, {"value", 4}, {"state", 2}}}}})
                .toJson());
    f.close();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use the same page and mouse, so M3 is emptied first. Otherwise the second
        // case could find the macro the first one left.
        mouse->macros.remove(3);
        page->reloadMacros();
        settle();
        ASSERT_FALSE(page->isListUnread());
        // One write is answered 1500 ms late; the mouse has carried it out all the same.
        mouse->failRequests(kWriteData, 1, Fault::Late, 1500);
        if (c.readBackUnanswered)
            mouse->failRequests(kReadData, 3, Fault::Silent);
        page->importTapped();
        page->importDialog()->loadFile(f.fileName());
        page->importDialog()->selectSlot(3);
        page->importDialog()->confirmTapped();
        // Goes forward in steps of 100 ms and stops at the first toast, because one long step
        // could pass over its whole life. The bound of 10 s keeps a missing toast from looping for
        // ever.
        for (int waited = 0; !page->toast() && waited < 10000; waited += 100)
            advance(100);
        ASSERT_TRUE(page->toast()) << "nothing told";
        EXPECT_EQ(page->toast()->label->text(), c.told);
        settle();
        EXPECT_EQ(mouse->macros.value(3).data, QByteArray::fromHex("02040304")) << "the mouse took it";
        // A list that could not be confirmed has to say so, rather than show M3 as empty or as
        // imported.
        EXPECT_EQ(page->isListUnread(), c.readBackUnanswered) << "the list says it was read";
        // Takes away any faults not used up, so that the next load can read M3.
        mouse->clearFaults();
        page->reloadMacros();
        settle();
        EXPECT_FALSE(page->isListUnread());
        ASSERT_EQ(page->macros().size(), 3);
        EXPECT_TRUE(page->macros()[2].exists);
        // The count is there although the editor never opened M3, so it comes from reading the
        // macro back and not from the imported file.
        EXPECT_EQ(page->macros()[2].actionCount, 2) << "M3 as the mouse holds it";
    }
}

// M1's name changed in its editor and refused by the mouse in its answer.
// A mouse that holds another name: the refusal is told, and the row, the
// editor and this computer's copy of the name show the mouse's. A mouse
// that keeps no names at all: the name is kept here and shown, and told as
// renamed.
TEST_F(QuessaMouseMacroPageTest, ARenameRefusedShowsTheNameTheMouseHolds)
{
    // The two cases separate a mouse that refuses a name from one that has no place for it. Both
    // refuse the same request, and only the names they report differ.
    struct Case {
        const char *what;
        bool mouseKeepsNames;
        QString told;
        QString shown;
    };
    const Case cases[] = {
        {"the mouse holds another name", true, L(QuessaMouseMacroDataManager::renameFailedText()),
         QStringLiteral("Copy & paste")},
        {"the mouse keeps no names", false, L(QStringLiteral("已重命名为 %1")).arg(QStringLiteral("Fire")),
         QStringLiteral("Fire")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fault of the case before would still be set and would disturb the new start.
        mouse->failCommands.clear();
        mouse->putSampleMacros();
        if (!c.mouseKeepsNames)
            mouse->macroNames.clear();
        // The copy kept on this computer outlives a case, so it is removed. Otherwise a name from
        // the first case could show in the second.
        QuessaMouseMacroDataManager::removeLocalName(1);
        // The case before leaves its editor open, and the new one has to start from the list.
        page->closeEditor();
        page->reloadMacros();
        settle();
        ASSERT_FALSE(page->isListUnread());
        page->openEditor(1);
        settle();
        // Set only after the macro was read, so the refusal meets the rename alone.
        mouse->failCommands.insert(0x0406);
        page->editorView->beginRename();
        page->editorView->headerNameField->setText(QStringLiteral("Fire"));
        // Commits directly. The macro itself is not saved here, because a rename goes to the mouse
        // at once and not with done.
        page->editorView->commitRename();
        for (int waited = 0; !page->toast() && waited < 10000; waited += 100)
            advance(100);
        ASSERT_TRUE(page->toast()) << "nothing told";
        EXPECT_EQ(page->toast()->label->text(), c.told);
        // Checks that the text is really drawn in the label and not just set. It has to come
        // before settle(), while the toast is still up.
        EXPECT_EQ(shownMessageNotDrawn(page->toast()->label), QString()) << "the toast";
        settle();
        // The mouse never takes the new name: it holds the old one, or none at all, for which
        // value() gives an empty string.
        EXPECT_EQ(mouse->macroNames.value(1), c.mouseKeepsNames ? QStringLiteral("Copy & paste") : QString());
        ASSERT_EQ(page->macros().size(), 3);
        // The row, the open editor and the stored copy are checked one after the other, since
        // updating one of them does not prove the others followed.
        EXPECT_EQ(page->macros()[0].name, c.shown) << "the row";
        EXPECT_EQ(page->editorView->headerNameLabel->text(), c.shown) << "the editor";
        EXPECT_EQ(QuessaMouseMacroDataManager::localName(1), std::optional(c.shown)) << "this computer's copy";
    }
}

} // namespace
