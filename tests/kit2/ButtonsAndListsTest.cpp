/*
 * Drives buttons, line views, a byte splitter and row lists directly with mouse, key and enter
 * events, then reads back their colours, texts and reported rows. Small helpers press inside a
 * widget and release elsewhere, imitate the pointer entering, and count focus-coloured pixels in a
 * rendered window. Many tests set public fields first and then call an update, a show or a reload,
 * since several of these widgets take the values up at that point. The last test opens a menu from
 * a button, walks it by key and checks the pick, the drawn ring and where focus ends.
 */
#include "kit/ByteChunks.h"
#include "kit/FocusRing.h"
#include "kit/KCustomButton.h"
#include "kit/KImageView.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/LineViews.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Both events go to w even when p lies outside it, as they would for a widget that holds the mouse
// during a drag. The press is fixed at (5, 5), so w must be larger than that for the press to
// count as inside.
void releaseAt(QWidget *w, QPoint p)
{
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

// Sends the enter event straight to the widget, so hover looks can be tested without depending on
// where the real pointer is.
void enter(QWidget *w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(KImgAndTitleButtonTest, ClicksOnlyInsideWhileEnabled)
{
    struct Case { bool enabled; bool canChangeBg; QPoint release; int clicks; };
    const Case cases[] = {
        {true, true, {10, 10}, 1},
        {true, true, {300, 10}, 0},   // released outside
        {false, true, {10, 10}, 0},   // disabled
        {true, false, {10, 10}, 1},   // no hover looks, still clicks
    };
    for (const Case &c : cases) {
        KImgAndTitleButton b;
        b.resize(120, 36);
        b.enabled = c.enabled;
        b.canChangeBg = c.canChangeBg;
        b.updateAppearance();
        int clicks = 0;
        b.clickHandle = [&] { ++clicks; };
        enter(&b);
        // The disabled state is asked about first because its case also has canChangeBg set: the
        // disabled colour has to win over the hover colour.
        if (!c.enabled)
            EXPECT_EQ(b.backgroundNow(), b.disabledBackgroundColor) << "disabled look kept under the pointer";
        else if (!c.canChangeBg)
            EXPECT_EQ(b.backgroundNow(), b.normalBackgroundColor);
        else
            EXPECT_EQ(b.backgroundNow(), b.highlightBackgroundColor);
        releaseAt(&b, c.release);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST(KImgAndTitleButtonTest, ImageSizeFollowsTheContent)
{
    KImgAndTitleButton b;
    b.resize(100, 40);
    b.configure("Hint_Click", "Battery", true);
    EXPECT_TRUE(b.showImage && b.showText);
    // With a title beside it the image is held to 16 x 16; without one it takes the size of the
    // whole stack, as the next configuration shows.
    EXPECT_EQ(b.imageSize(), QSize(16, 16));
    b.configure("Hint_Click", QString(), true);
    EXPECT_FALSE(b.showText);
    EXPECT_EQ(b.imageSize(), b.stackView->size()) << "an image alone fills the stack";
    b.configure(QString(), QString(), false);
    EXPECT_FALSE(b.showImage || b.showText);
}

TEST(KRecordButtonTest, SelectionFlipsBeforeTheClosureAndOnlyOnInsideReleases)
{
    KRecordButton b;
    b.resize(140, 40);
    b.normalConfig = KRecordButton::Content{QStringLiteral("Hint_Normal"), QStringLiteral("Record")};
    // The selected content has a title but no image, so showImage must turn false once the button
    // is selected.
    b.selectedConfig = KRecordButton::Content{std::nullopt, QStringLiteral("Stop")};
    b.applyConfig();
    // Each entry holds what the closure saw when it ran. If the button called the closure before
    // flipping and applying the new content, the entry would be false and "Record" instead of true
    // and "Stop".
    std::vector<std::pair<bool, QString>> seen;
    b.clickHandle = [&] { seen.emplace_back(b.isSelected, b.textField->text()); };

    releaseAt(&b, {10, 10});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_EQ(seen[0].second, QStringLiteral("Stop"));
    EXPECT_FALSE(b.showImage);

    releaseAt(&b, {-5, 10}); // outside: nothing changes
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(b.isSelected);

    KRecordButton empty; // no content: still flips and reports
    int clicks = 0;
    empty.clickHandle = [&] { ++clicks; };
    empty.resize(50, 30);
    releaseAt(&empty, {5, 5});
    EXPECT_TRUE(empty.isSelected);
    EXPECT_EQ(clicks, 1);
}

TEST(LineViewsTest, PointsDotsAndThreshold)
{
    KMouseLineView mouseLine;
    mouseLine.kstart = {10, 10};
    mouseLine.kcenter = {50, 10};
    // An end point with x of zero or below counts as not set: the line stops at kcenter, and the
    // second dot moves there. With x at 120 the line has three points, and the dots sit on the
    // first and last of them, leaving the bend without one.
    for (double endX : {0.0, -3.0}) {
        mouseLine.kend = {endX, 40};
        EXPECT_EQ(mouseLine.linePoints(), (QList<QPointF>{{10, 10}, {50, 10}}));
        EXPECT_EQ(mouseLine.dotCentres(), (QList<QPointF>{{10, 10}, {50, 10}}));
    }
    mouseLine.kend = {120, 40};
    EXPECT_EQ(mouseLine.linePoints().size(), 3);
    EXPECT_EQ(mouseLine.dotCentres(), (QList<QPointF>{{10, 10}, {120, 40}}));
    EXPECT_EQ(mouseLine.lineColor(), QColor(0x7D, 0x7D, 0x7D));
    mouseLine.isHighlighted = true;
    EXPECT_EQ(mouseLine.lineColor(), QColor(0x80, 0xD5, 0xFF));

    struct Case { double offset; int points; };
    KLineView line;
    line.k1 = {10, 10};
    line.k2 = {50, 10};
    // A point whose x equals the offset is left out.
    for (const Case &c : {Case{0, 2}, Case{40, 0}, Case{10, 0}}) {
        // Offset 0 keeps both points. With offset 40 only k2, at x 50, lies beyond it, and with
        // offset 10 k1 sits exactly on it. Both expect an empty list, so a single remaining point
        // is not returned alone.
        line.offset = c.offset;
        EXPECT_EQ(line.linePoints().size(), c.points) << c.offset;
    }
}

TEST(ByteChunksTest, Pieces)
{
    // The last piece takes the remainder, so 10 bytes by 4 give 4, 4 and 2, while an exact fit
    // adds no empty piece at the end. Empty input and a piece size of zero or less give an empty
    // list.
    struct Case { int size; int n; QList<int> pieces; };
    const Case cases[] = {
        {10, 4, {4, 4, 2}}, {4, 4, {4}}, {0, 4, {}}, {6, 3, {3, 3}}, {5, 0, {}}, {5, -1, {}},
    };
    for (const Case &c : cases) {
        const QByteArray bytes(c.size, 'x');
        QList<int> sizes;
        for (const QByteArray &piece : chunked(bytes, c.n))
            sizes << int(piece.size());
        EXPECT_EQ(sizes, c.pieces) << c.size << "/" << c.n;
    }
    const QByteArray whole("abcd");
    // When one piece covers all the input, it shares the input's buffer instead of copying the
    // bytes.
    EXPECT_TRUE(chunked(whole, 8).first().isSharedWith(whole));
}

TEST(ListsTest, PopListReportsRowsAndBuildsOnFirstShow)
{
    PopTableView list;
    list.resize(160, 90);
    std::vector<int> clicks;
    list.clickHandle = [&](int i) { clicks.push_back(i); };
    // The second image name finds nothing, which must leave that row without an image; it must not
    // fall back to the icon a newly built cell carries.
    list.datas = {{"Rename", "Hint_Click"}, {"Delete", "missing image"}};
    // The table is created by the first show, so tableView is null until then and must not be used
    // earlier.
    EXPECT_EQ(list.tableView, nullptr);
    list.show();
    ASSERT_NE(list.tableView, nullptr);
    ASSERT_EQ(list.tableView->rowCount(), 2);
    // The cell puts two spaces before the title, so a comparison with the plain title would fail.
    EXPECT_EQ(list.cellAt(0)->configBtn->textField->text(), QStringLiteral("  Rename"));
    EXPECT_FALSE(list.cellAt(1)->picImageView->hasImage());
    EXPECT_TRUE(PopTableViewCell().picImageView->hasImage()) << "the default row icon";
    // A row reports on the press, without waiting for a release.
    QTest::mousePress(list.cellAt(1), Qt::LeftButton);
    EXPECT_EQ(clicks, std::vector<int>{1});

    list.datas = {};
    EXPECT_EQ(list.tableView->rowCount(), 2) << "old rows stay until reloaded";
    list.reloadData();
    EXPECT_EQ(list.tableView->rowCount(), 0);
}

TEST(ListsTest, SelectListMarksTheCurrentValueAndReportsOnce)
{
    SelectTableView list;
    list.resize(200, 100);
    // The match is exact and is made row by row: with "English" current, rows 0 and 3 are both
    // marked, and the lower-case row 2 is not.
    list.datas = {"English", "中文", "english", "English"};
    list.currentValue = "English";
    std::vector<int> clicks;
    list.clickHandle = [&](int i) { clicks.push_back(i); };
    list.show();
    ASSERT_EQ(list.tableView->rowCount(), 4);
    EXPECT_TRUE(list.cellAt(0)->isSelect);
    EXPECT_FALSE(list.cellAt(1)->isSelect);
    EXPECT_FALSE(list.cellAt(2)->isSelect) << "case differs";
    EXPECT_TRUE(list.cellAt(3)->isSelect);

    // On the text and beside it: one report each.
    QTest::mousePress(list.cellAt(2)->configBtn, Qt::LeftButton, {}, QPoint(5, 20));
    QTest::mousePress(list.cellAt(2)->configBtn, Qt::LeftButton, {}, QPoint(190, 20));
    EXPECT_EQ(clicks, (std::vector<int>{2, 2}));

    // After the pointer leaves, the hover background is gone, but the row holding the current
    // value keeps its blue text. Leaving must not reset the row to the unselected look.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list.cellAt(0), &leave);
    EXPECT_EQ(list.cellAt(0)->backgroundNow().alpha(), 0);
    EXPECT_EQ(list.cellAt(0)->configBtn->textField->palette().color(QPalette::WindowText), QColor(0x80, 0xD5, 0xFF));
}

TEST(KCustomButtonTest, ColoursFollowThePressedState)
{
    KCustomButton b("Left");
    EXPECT_EQ(b.appliedTextColor(), QColor(Qt::black));
    EXPECT_EQ(b.appliedBackground().alpha(), 0);
    // Assigning the colour field does not repaint by itself. The new colour shows up after the
    // press and release below, when the button returns to its normal state.
    b.normalBackgroundColor = Qt::darkGray;
    EXPECT_EQ(b.appliedBackground().alpha(), 0) << "nothing changes until the state or an update";
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(b.appliedTextColor(), QColor(Qt::white));
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_EQ(b.appliedBackground(), QColor(Qt::darkGray));

    KCustomButton plain("Right");
    // Without a layer no background is applied, even when highlighted; the text colour still
    // follows the state.
    plain.setWantsLayer(false);
    plain.highlightedBackgroundColor = Qt::red;
    plain.setHighlighted(true);
    EXPECT_EQ(plain.appliedTextColor(), QColor(Qt::white));
    EXPECT_EQ(plain.appliedBackground().alpha(), 0);
}

namespace {

// The pixels of `w`'s top-level grab inside `w` within 24 per channel of the
// kit's focus blue.
int focusBlueIn(QWidget *w)
{
    // The whole window is rendered, not just w, so a ring that is covered by a sibling or clipped
    // by a parent is not counted as drawn.
    const QImage shot = w->window()->grab().toImage();
    // Maps w into window coordinates and clips it to the picture, so pixelColor is not asked for a
    // point outside the image.
    const QRect in = QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()) & shot.rect();
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            if (std::abs(p.red() - 0x40) <= 24 && std::abs(p.green() - 0xA0) <= 24 && std::abs(p.blue() - 0xFF) <= 24)
                ++n;
        }
    return n;
}

} // namespace

// An action menu opened from the keyboard walks with the keys: the focused
// row is marked where it is drawn, Return, Enter or Space choose it, Escape
// closes, Tab past the last row closes and goes on from the opener.
TEST(ListsTest, PopListWalksWithTheKeys)
{
    enum Focus { opener, after, row };
    struct Case {
        const char *name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        int marked;                // the focused row, -1 once closed
        std::vector<int> picked;
        Focus focus;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The menu opens on row 0, and each case starts from there. End then Up goes 0, 2, 1; End,
    // Home and Enter go 0, 2, 0 and pick 0. Three Tabs go to 1, then 2, then out of the menu to
    // the button after the opener. Up and Down stop at the ends and do not wrap.
    const Case cases[] = {
        {"Down marks the next row", {{Qt::Key_Down, none}}, 1, {}, row},
        {"Up stops at the first row", {{Qt::Key_Up, none}}, 0, {}, row},
        {"End then Up", {{Qt::Key_End, none}, {Qt::Key_Up, none}}, 1, {}, row},
        {"Down, Down, Down stops at the last", {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}}, 2, {}, row},
        {"Down and Return choose", {{Qt::Key_Down, none}, {Qt::Key_Return, none}}, -1, {1}, opener},
        {"End, Home and Enter choose", {{Qt::Key_End, none}, {Qt::Key_Home, none}, {Qt::Key_Enter, none}}, -1, {0}, opener},
        {"End and Space choose", {{Qt::Key_End, none}, {Qt::Key_Space, none}}, -1, {2}, opener},
        {"Escape closes", {{Qt::Key_Down, none}, {Qt::Key_Escape, none}}, -1, {}, opener},
        {"Tab walks the rows", {{Qt::Key_Tab, none}}, 1, {}, row},
        {"Tab past the last row goes on", {{Qt::Key_Tab, none}, {Qt::Key_Tab, none}, {Qt::Key_Tab, none}}, -1, {}, after},
        {"Left and Right keep the row", {{Qt::Key_Down, none}, {Qt::Key_Left, none}, {Qt::Key_Right, none}}, 1, {}, row},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(300, 200);
        auto *open = new QPushButton(QStringLiteral("More"), &host);
        open->setGeometry(10, 10, 80, 30);
        auto *next = new QPushButton(QStringLiteral("Next"), &host);
        next->setGeometry(10, 150, 80, 30);
        auto *menu = new PopTableView(&host);
        // Tall enough for all three rows, so none is scrolled out of sight when its ring is
        // counted.
        menu->setGeometry(100, 10, 150, 3 * PopTableView::kRowHeight);
        menu->datas = {{"Rename", "PullDown"}, {"Copy", "PullDown"}, {"Delete", "PullDown"}};
        // Hidden explicitly before the host is shown; otherwise the menu would appear together
        // with its parent.
        menu->hide();
        std::vector<int> picked;
        // The handler hides the menu after a pick, and the cases with a pick expect it closed with
        // focus back on the opener.
        menu->clickHandle = [&picked, menu](int i) {
            picked.push_back(i);
            menu->hide();
        };
        QObject::connect(open, &QPushButton::clicked, menu, [menu] {
            // click() below is a call and sends no key event, so this object marks the opening as
            // made from the keyboard. It lives to the end of the closure and so covers both the
            // show and the reload.
            Kit::KeyboardPress fromKeys;
            menu->show();
            menu->reloadData();
        });
        host.show();
        host.activateWindow();
        // focusWidget() is null unless one of the application's windows is active, so the keys can
        // be sent only after this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        open->setFocus(Qt::TabFocusReason);
        open->click();
        ASSERT_TRUE(menu->isVisible());
        ASSERT_EQ(menu->markedRow(), 0);
        for (const auto &[key, modifiers] : c.keys) {
            // Looked up again for each key, because the key before it may have moved focus to
            // another row.
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key(key), modifiers);
        }
        EXPECT_EQ(picked, c.picked);
        EXPECT_EQ(menu->isVisible(), c.marked >= 0);
        if (c.marked >= 0) {
            EXPECT_EQ(menu->markedRow(), c.marked);
            for (int r = 0; r < 3; ++r) {
                const int blue = focusBlueIn(menu->cellAt(r));
                // The top and bottom edges of a ring alone give about two pixels for each pixel of
                // row width, so more than one width means a real ring. A few stray pixels of
                // similar colour are tolerated on the other rows.
                if (r == c.marked)
                    EXPECT_GT(blue, menu->cellAt(r)->width()) << "the marked row " << r << " is drawn ringed";
                else
                    EXPECT_LT(blue, 4) << "row " << r << " is drawn ringed too";
            }
        }
        // cellAt is reached only in cases that end on a row, so it is not called with the -1 of a
        // closed menu.
        QWidget *expected = c.focus == opener ? static_cast<QWidget *>(open)
                            : c.focus == after ? static_cast<QWidget *>(next)
                                               : menu->cellAt(c.marked);
        EXPECT_EQ(QApplication::focusWidget(), expected) << (QApplication::focusWidget() == open ? "opener" : QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }
}
