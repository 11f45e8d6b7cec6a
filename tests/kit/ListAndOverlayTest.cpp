/*
 * Drives the profile list, its pop-up menu and the configuration-key overlay with made-up clicks
 * and keys. The ProfileList fixture puts a ConfigTableView into a host window and records what its
 * clickHandle passes on, so a test presses a cell and then reads the recorded clicks. The other
 * tests check which picture stands for a profile slot, platform or keyboard, and that the overlay
 * keeps clicks from the host until it is confirmed and then goes away for good.
 */
#include "device/GlobalTool.h"
#include "kit/ConfigTableView.h"
#include "kit/KOpenConfigView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The list takes its names as big-endian UTF-16 bytes, not as QString, so each test name is
// converted here before it goes into datas.
QByteArray nameBytes(const QString &name)
{
    return GlobalTool::utf16BigEndianBytes(name, 32);
}

// One call of the list's clickHandle. A name cell reports the point (0, 0), while a "more" cell
// reports where it was pressed, in the coordinates of the host window.
struct Click {
    bool isLeft;
    int row;
    QPointF point;
    float offset;
};

class ProfileList : public ::testing::Test
{
protected:
    // Must run before a test touches list, which is null until then. The list kind, names and
    // handler are set before the reload, and the events are run after it so that the rows are
    // ready when this returns.
    void build(bool current, const QStringList &names)
    {
        host.resize(400, 400);
        list = new ConfigTableView(&host);
        list->setGeometry(20, 30, 360, 300);
        list->isCurrent = current;
        for (const QString &n : names)
            list->datas.append(nameBytes(n));
        list->clickHandle = [this](bool isLeft, int row, QPointF p, float off) {
            clicks.push_back({isLeft, row, p, off});
        };
        host.show();
        list->reloadOnMain();
        QApplication::processEvents();
    }

    QWidget host;
    // Owned by host, which deletes it as its child.
    ConfigTableView *list = nullptr;
    std::vector<Click> clicks;
};

TEST_F(ProfileList, EmptyRowsAreInert)
{
    build(true, {QStringLiteral("Racing"), emptyProfileWord()});
    ASSERT_EQ(list->rowCount(), 2);
    LeftTableViewCell *left = list->leftCell(1);
    RightTableViewCell *right = list->rightCell(1);
    EXPECT_TRUE(left->isEmptyRow());
    // Name text, elsewhere on the name cell, the "more" text and cell.
    QTest::mouseClick(left, Qt::LeftButton, {}, left->configBtn->textField->geometry().center());
    // Three pixels in from the top right corner, to hit the name cell away from its text.
    QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(left->width() - 3, 3));
    QTest::mouseClick(right, Qt::LeftButton, {}, right->moreBtn->textField->geometry().center());
    QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(clicks.empty());
    // No hover on the empty name cell; its "more" cell cannot be clicked
    // in the current device's list.
    const auto before = left->configBtn->backgroundColor();
    // Sent by hand, so the result does not depend on where the real pointer is. The background was
    // read beforehand because the rule is that it stays the same, whatever colour it is.
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(left, &e);
    EXPECT_EQ(left->configBtn->backgroundColor(), before);
    EXPECT_FALSE(right->canClick);
    EXPECT_NE(left->configBtn->textField->palette().color(QPalette::WindowText), QColor(Qt::white));
}

// From the keyboard: Tab walks the name and "more" cells of each named row
// (never the line under a "more" cell, never an empty row), each marked
// while it has the focus and named for assistive technology; Space and
// Enter press them as a click does, the "more" cell reporting its middle.
TEST_F(ProfileList, RowsWorkFromTheKeyboard)
{
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    // The empty row comes last, so the test can show that it takes no focus while the named rows
    // before it do.
    build(false, {QStringLiteral("Racing"), QStringLiteral("FPS"), emptyProfileWord()});
    host.activateWindow();
    LeftTableViewCell *left0 = list->leftCell(0);
    RightTableViewCell *right0 = list->rightCell(0);
    LeftTableViewCell *left1 = list->leftCell(1);
    RightTableViewCell *right1 = list->rightCell(1);
    // Taken before the cell gets the focus, as the picture to compare with; the right cell's is
    // taken below while the focus is still on its neighbour.
    const QImage unfocused = left0->grab().toImage();
    left0->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), left0);
    EXPECT_TRUE(left0->grab().toImage() != unfocused) << "no focus mark";
    const QImage rightUnfocused = right0->grab().toImage();
    QTest::keyClick(left0, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), right0);
    EXPECT_TRUE(right0->grab().toImage() != rightUnfocused) << "no focus mark";
    QTest::keyClick(right0, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), left1);
    EXPECT_EQ(list->leftCell(2)->focusPolicy(), Qt::NoFocus);

    // Row 1 is pressed, not row 0, so a row number that was left at zero would be noticed.
    QTest::keyClick(left1, Qt::Key_Space);
    QTest::keyClick(left1, Qt::Key_Tab);
    QTest::keyClick(right1, Qt::Key_Return);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_TRUE(clicks[0].isLeft);
    EXPECT_EQ(clicks[0].row, 1);
    EXPECT_FALSE(clicks[1].isLeft);
    EXPECT_EQ(clicks[1].row, 1);
    // A key press has no pointer position, so the middle of the cell stands in for it, mapped to
    // the host as a click's point is.
    EXPECT_EQ(clicks[1].point, QPointF(right1->mapTo(&host, right1->rect().center())));

    EXPECT_EQ(left0->accessibleName(), QStringLiteral("Racing"));
    EXPECT_EQ(right0->accessibleName(), QStringLiteral("More"));
}

// A "more" cell that opens the pop-up menu: opened with Enter, the menu's
// first row takes the focus and Tab and Space pick a row; opened with a
// click, the menu takes the keys at once with no row marked: Return picks
// nothing, Down marks the first row and Return picks the row marked, Up
// from nothing marks the last row, Escape closes it.
TEST_F(ProfileList, AMenuOpenedFromTheKeyboardTakesTheFocus)
{
    build(false, {QStringLiteral("Racing")});
    host.activateWindow();
    auto *menu = new PopTableView(&host);
    menu->setGeometry(200, 40, 150, 2 * PopTableView::kRowHeight);
    menu->datas = {{QStringLiteral("Rename"), QStringLiteral("PullDown")},
                   {QStringLiteral("Delete"), QStringLiteral("PullDown")}};
    menu->hide();
    std::vector<int> picked;
    menu->clickHandle = [&](int row) { picked.push_back(row); };
    RightTableViewCell *more = list->rightCell(0);
    // Takes the place of the cell's previous handler, so pressing it opens the menu.
    more->clickHandle = [menu] {
        menu->show();
        menu->reloadData();
    };
    // The cell has the keyboard focus before the mouse clicks it, so that focus alone must not
    // make the menu mark a row: what counts is how the cell was pressed.
    more->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(more, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), menu) << "the menu opened with the mouse takes no keys";
    EXPECT_EQ(menu->markedRow(), -1);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(picked.empty()) << "Return picked a row nothing marked";
    QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->markedRow(), 0);
    // Sent to whatever has the focus now, as a real key would be, because marking a row can move
    // the focus from the menu to a cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(menu->markedRow(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(picked, std::vector<int>{1});
    // Emptied so that the Escape check below can demand that nothing was picked.
    picked.clear();
    QTest::mouseClick(more, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(QApplication::focusWidget(), menu);
    // With nothing marked, Up starts from the end: in a menu of two rows it marks row 1.
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->markedRow(), 1) << "Up marks the last row";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(picked.empty());

    QTest::keyClick(more, Qt::Key_Return);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), menu->cellAt(0));
    EXPECT_EQ(menu->cellAt(0)->accessibleName(), QStringLiteral("Rename"));
    QTest::keyClick(menu->cellAt(0), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), menu->cellAt(1));
    QTest::keyClick(menu->cellAt(1), Qt::Key_Space);
    // Nothing was picked between the clear and this Space, so the single 1 comes from the cell
    // that Tab reached.
    EXPECT_EQ(picked, std::vector<int>{1});
}

// A name cell reports the same thing wherever it is hit, on its text or beside it, while a "more"
// cell passes on the exact spot.
TEST_F(ProfileList, NamedRowsReportTheirCells)
{
    build(true, {QStringLiteral("Racing"), QStringLiteral("FPS")});
    LeftTableViewCell *left = list->leftCell(1);
    QTest::mouseClick(left, Qt::LeftButton, {}, left->configBtn->textField->geometry().center());
    QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(left->width() - 3, 3));
    ASSERT_EQ(clicks.size(), 2u);
    for (const Click &c : clicks) {
        EXPECT_TRUE(c.isLeft);
        EXPECT_EQ(c.row, 1);
        EXPECT_EQ(c.point, QPointF(0, 0));
    }
    clicks.clear();
    RightTableViewCell *right = list->rightCell(0);
    const QPoint at(3, 3);
    QTest::mouseClick(right, Qt::LeftButton, {}, at);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(clicks[0].isLeft);
    EXPECT_EQ(clicks[0].row, 0);
    // The list itself stands at (20, 30) in the host, so a point given in list or cell coordinates
    // would not match.
    EXPECT_EQ(clicks[0].point, QPointF(right->mapTo(&host, at)));
}

TEST_F(ProfileList, ScrollOffsetIsReported)
{
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("P%1").arg(i);
    build(true, names);
    // The scroll bar gets its range only once the rows are laid out, so several rounds of events
    // are allowed for that.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // setValue clamps to the maximum, so with a shorter range the value 120 could not be reached
    // and the checks below would fail for the wrong reason.
    ASSERT_GE(list->scrollView->verticalScrollBar()->maximum(), 120);
    list->scrollView->verticalScrollBar()->setValue(120);
    EXPECT_DOUBLE_EQ(list->offsetY, 120);
    RightTableViewCell *right = list->rightCell(5);
    QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(clicks.size(), 1u);
    // The handler passes the offset as a float while offsetY is compared as a double, hence the
    // two kinds of comparison.
    EXPECT_FLOAT_EQ(clicks[0].offset, 120.f);
}

TEST_F(ProfileList, IndentAndIconFollowTheListKind)
{
    build(false, {QStringLiteral("Racing")});
    // Names are indented by four spaces here, where the icon is hidden, and by seven in the
    // current device's list below.
    EXPECT_EQ(list->leftCell(0)->text(), QStringLiteral("    Racing"));
    EXPECT_TRUE(list->leftCell(0)->picImageView->isHidden());
    QWidget host2;
    // isCurrent is left at its default, which the seven spaces show to be the current device's
    // list. rowText works from datas alone, without a reload or a visible window.
    ConfigTableView current(&host2);
    current.datas = {nameBytes(QStringLiteral("Racing"))};
    EXPECT_EQ(current.rowText(0), QStringLiteral("       Racing"));
}

// Loading an empty list turns the table off, and a later reload with names brings the rows back
// but not the enabled state. Code that needs a usable table therefore has to have names before the
// first reload.
TEST_F(ProfileList, EmptyListDisablesTableForGood)
{
    build(true, {});
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(list->isTableEnabled());
    list->datas = {nameBytes(QStringLiteral("A"))};
    list->reloadOnMain();
    QApplication::processEvents();
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_FALSE(list->isTableEnabled());
}

TEST(ProfileSlots, PicturesCycleEveryThreeRowsAndFollowFocus)
{
    // The number at the end is the row modulo 3, plus 1: row 4 gives 2, and rows 0 and 6 give 1.
    // The second argument picks the words before it: 0 for not enabled, 1 for enabled without
    // focus, 2 for enabled with focus.
    EXPECT_EQ(profileSlotImage(4, 2), QStringLiteral("开启有焦点-2"));
    EXPECT_EQ(profileSlotImage(0, 0), QStringLiteral("未开启-1"));
    EXPECT_EQ(profileSlotImage(6, 1), QStringLiteral("开启无焦点-1"));
    CorvatLeftTableViewCell cell;
    EXPECT_EQ(cell.picImageView->imageName(), QStringLiteral("JP_Setting"));
    // The slot picture depends on the record and its row, so until configure has run a highlight
    // leaves the starting picture in place.
    cell.setIsHighlight(true);
    EXPECT_EQ(cell.picImageView->imageName(), QStringLiteral("JP_Setting")) << "no record yet";
    cell.configure(nameBytes(QStringLiteral("Slot")), 4, false);
    EXPECT_EQ(cell.picImageView->imageName(), QStringLiteral("开启无焦点-2"));
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&cell, &e);
    EXPECT_EQ(cell.picImageView->imageName(), QStringLiteral("开启有焦点-2"));
    // An empty name outweighs both the last argument and the pointer that has just entered: row 4
    // shows the picture for not enabled, still with number 2.
    cell.configure(nameBytes(emptyProfileWord()), 4, true);
    EXPECT_EQ(cell.picImageView->imageName(), QStringLiteral("未开启-2"));
}

// --- configuration-key overlay --------------------------------------------

TEST(ConfigKeyOverlay, BlocksClicksBeneathAndLeavesWhenConfirmed)
{
    QWidget host;
    host.resize(700, 500);
    auto *under = new KTitleButton(&host);
    under->setGeometry(5, 5, 80, 30);
    int underClicks = 0;
    under->clickHandle = [&] { ++underClicks; };
    host.show();

    // A QPointer becomes null when its object is deleted, which is how the end of the test can
    // tell that the overlay is gone.
    QPointer<KOpenConfigView> overlay = new KOpenConfigView;
    std::vector<bool> confirmations;
    overlay->clickHandle = [&](bool ok) { confirmations.push_back(ok); };
    overlay->showOver(&host);
    EXPECT_EQ(overlay->geometry(), host.rect());

    // A click where the button lies beneath lands on the overlay.
    QWidget *hit = host.childAt(QPoint(20, 15));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(overlay->isAncestorOf(hit) || hit == overlay);
    // QTest delivers a click to the widget it is given, whatever covers it, so the target is first
    // looked up with childAt as a real mouse would find it. The point (20, 15) lies inside the
    // button's rectangle and is converted to the coordinates of the widget hit.
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&host, QPoint(20, 15)));
    EXPECT_EQ(underClicks, 0);
    EXPECT_TRUE(confirmations.empty());
    EXPECT_TRUE(overlay->isVisible());

    // The overlay follows the host's size.
    host.resize(800, 600);
    // Read without running events, so the overlay has to follow within the resize call.
    EXPECT_EQ(overlay->geometry(), host.rect());

    QTest::mouseClick(overlay->sureBtn, Qt::LeftButton);
    EXPECT_EQ(confirmations, std::vector<bool>{true});
    // Confirming takes the overlay out of the host at once, but the object lives on until its
    // deferred deletion, so the second confirmAction below still has an object to act on.
    EXPECT_FALSE(host.isAncestorOf(overlay));
    overlay->confirmAction(); // a second confirmation changes nothing
    EXPECT_EQ(confirmations.size(), 1u);
    // Deferred deletions are carried out here on request, since no event loop is running that
    // would do it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
    // With the overlay gone the button beneath works again, and its count of 1 shows that the
    // earlier click never reached it.
    QTest::mouseClick(under, Qt::LeftButton);
    EXPECT_EQ(underClicks, 1);
}

TEST(ConfigKeyOverlay, PicturesFollowPlatformAndKeyboard)
{
    struct Case { int index, variant; const char *image; };
    // The variant can change the picture for the same index: index 0 gives OpenPlat_1 with variant
    // 1 but cobbet-m1 with variant 2.
    for (const Case c : {Case{0, 1, "OpenPlat_1"}, Case{1, 1, "OpenPlat_2"}, Case{2, 3, "cobbet-x3"},
                         Case{0, 2, "cobbet-m1"}})
        EXPECT_EQ(KOpenConfigView::platformImageName(c.index, c.variant), QString::fromUtf8(c.image));
    EXPECT_EQ(KKBOpenConfigView::keyboardImageName(1), QStringLiteral("kbIcon")); // K_UK
    EXPECT_EQ(KKBOpenConfigView::keyboardImageName(5), QStringLiteral("kb_xbox"));

    KOpenConfigView view;
    EXPECT_EQ(view.picImageView->imageName(), QStringLiteral("OpenPlat_1"));
    // The provider is static and so shared by all views. It answers 3 here, which with index 2
    // leads to the cobbet-x3 picture of the table above, and it is cleared straight after use so
    // that no later test gets this answer.
    KOpenConfigView::typeCobbetProvider = [] { return 3; };
    view.setPlatformImage(2);
    KOpenConfigView::typeCobbetProvider = nullptr;
    EXPECT_EQ(view.picImageView->imageName(), QStringLiteral("cobbet-x3"));
    // A name can be set without a picture behind it, so this also checks that the picture was
    // found.
    EXPECT_TRUE(view.picImageView->hasImage());
}

} // namespace
