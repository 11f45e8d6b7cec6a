// The QuessaMouse popup menu and confirm dialog: sizes and places, the
// order of the closing calls, outside presses (closed only after the press
// was delivered), Esc, and the event watch leaving with the view.

#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMousePopupMenuView.h"

#include "platform/Localizer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Item = QuessaMousePopupMenuView::Item;

// Builds n entries that carry a title only, with both optional fields empty. Titles are numbered
// from 0, so "项 2" is the row that onSelect reports as 2. With n = 0 the list is empty, a size
// PreferredSizes also covers.
QList<Item> items(int n)
{
    QList<Item> list;
    for (int i = 0; i < n; ++i)
        list.append({QStringLiteral("项 %1").arg(i), std::nullopt, std::nullopt});
    return list;
}

// Runs the event loop twice so that work queued by a handler in the first pass is also done before
// the test goes on. Called from a test body, this does not carry out deleteLater, which is why
// tests that need the deletion send DeferredDelete events themselves.
void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

TEST(QuessaPopupMenu, PreferredSizes)
{
    // Style 1 is 6 padding at each end, 31 a row and 8 between rows: 7 rows give 12 + 217 + 48 =
    // 277, and 1 row gives 43. Style 0 is 4 padding and 32 a row with no gaps: 3 rows give 8 + 96
    // = 104. Style 2 measures like style 0, so 2 rows give 72. With no rows just the padding is
    // left.
    struct Case {
        int count, style, height;
    } cases[] = {{7, 1, 277}, {3, 0, 104}, {0, 1, 12}, {0, 0, 8}, {1, 1, 43}, {2, 2, 72}};
    for (const Case &c : cases) {
        // The trace packs both inputs into one number: 71 means 7 rows in style 1.
        SCOPED_TRACE(c.count * 10 + c.style);
        EXPECT_EQ(QuessaMousePopupMenuView::preferredSizeFor(c.count, c.style, 112), QSize(112, c.height));
        // The static size and the size of a real popup are checked against the same height, so the
        // two calculations cannot drift apart.
        QuessaMousePopupMenuView popup(items(c.count), std::nullopt, c.style, 112);
        EXPECT_EQ(popup.preferredSize(), QSize(112, c.height));
        EXPECT_EQ(popup.rows().size(), c.count);
    }
}

TEST(QuessaPopupMenu, RowsIconsAndColours)
{
    // Three icon cases. A row with no icon has its text at 12. A picture that can't be found falls
    // back to the row's known symbol, which pushes the text right to 33 or 38. An unknown symbol
    // takes no room, so the text stays at 12.
    QList<Item> list = {{QStringLiteral("plain"), std::nullopt, std::nullopt},
                        {QStringLiteral("missing picture, known symbol"), QStringLiteral("keyboard"),
                         QStringLiteral("no-such-picture")},
                        {QStringLiteral("unknown symbol"), QStringLiteral("no-such-symbol"), std::nullopt}};
    struct Case {
        int style;
        int insets[3];
        const char *selectedBg;
        const char *otherBg;
    } cases[] = {{1, {12, 33, 12}, "#3d3d3d", "#333333"}, {0, {12, 38, 12}, "#2b2b2b", "#1d1d1d"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        // Row 1 is the selected one, so it must show selectedBg while row 2 shows otherBg.
        QuessaMousePopupMenuView popup(list, 1, c.style, 200);
        popup.resize(popup.preferredSize());
        popup.show();
        settle();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(popup.rows()[i]->textInset(), c.insets[i]) << i;
        EXPECT_NE(popup.rows()[1]->symbolBox, nullptr);
        EXPECT_EQ(popup.rows()[1]->background().name(), QString::fromLatin1(c.selectedBg));
        EXPECT_EQ(popup.rows()[2]->background().name(), QString::fromLatin1(c.otherBg));
        // Rows inset by the padding, one under the other.
        const int pad = c.style == 1 ? 6 : 4, step = c.style == 1 ? 39 : 32;
        // In style 1 the rows start at y = 6, 45 and 84, in style 0 at 4, 36 and 68. The steps of
        // 39 and 32 are the row height plus the gap, as in PreferredSizes.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(popup.rows()[i]->geometry().topLeft(), QPoint(pad, pad + step * i)) << i;
        // Clicks on a title reach the row.
        EXPECT_TRUE(popup.rows()[0]->titleLabel->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

// Gives each test a 600 by 400 window with an anchor button, a second button away from the popup,
// and one log that both the button and the popup callbacks write to. Tests compare the whole log,
// so a missing, repeated or misplaced call fails.
class QuessaPopupHostTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        host.resize(600, 400);
        anchor = new QPushButton(QStringLiteral("anchor"), &host);
        anchor->setGeometry(100, 50, 120, 30);
        beneath = new QPushButton(QStringLiteral("beneath"), &host);
        beneath->setGeometry(400, 300, 100, 30);
        // Logs on pressed, not clicked, because the order of the press and the popup's closing is
        // what gets compared.
        QObject::connect(beneath, &QPushButton::pressed, [this] { calls << QStringLiteral("beneath pressed"); });
        host.show();
        settle();
    }
    // Creates a popup with row 0 selected and wires it to the log, but does not show it. The
    // caller follows with showBelow or showAt, and may replace a callback or the anchor first.
    QuessaMousePopupMenuView *open(int n = 3, int style = 1)
    {
        auto *p = new QuessaMousePopupMenuView(items(n), 0, style, 112);
        p->anchorView = anchor;
        p->onDismiss = [this] { calls << QStringLiteral("dismiss"); };
        p->onSelect = [this](int i) { calls << QStringLiteral("select %1").arg(i); };
        popup = p;
        return p;
    }
    QWidget host;
    QPushButton *anchor;
    QPushButton *beneath;
    // Turns null by itself when the popup is deleted, so tests can ask whether it still exists.
    QPointer<QuessaMousePopupMenuView> popup;
    QStringList calls;
};

TEST_F(QuessaPopupHostTest, PlacedUnderItsAnchorOrAtAPoint)
{
    // The anchor ends at y = 50 + 30 = 80, so a gap of 6 puts the popup at 86, with left edges
    // aligned.
    open()->showBelow(&host, false, 6);
    EXPECT_EQ(popup->geometry(), QRect(100, 86, 112, popup->preferredSize().height()));
    popup->dismiss();
    // With true the right edges line up: the anchor ends at x = 220, so the popup starts at 108,
    // and a gap of 8 gives y = 88.
    open()->showBelow(&host, true, 8);
    EXPECT_EQ(popup->geometry().topLeft(), QPoint(220 - 112, 88));
    popup->dismiss();
    // At a point: 12 left of it, top `gap` below; near the edges kept 4 inside.
    struct Case {
        // The popup is 121 high (12 + 3 * 31 + 2 * 8). For (2, 398) the plain position would be
        // (-10, 404), which is pulled back to (4, 275). For (598, 100) x would be 586 and becomes
        // 484.
        QPoint at;
        QPoint topLeft;
    } cases[] = {{{200, 100}, {188, 106}}, {{598, 100}, {600 - 112 - 4, 106}}, {{2, 398}, {4, 400 - 4 - 121}},
                 {{300, 2}, {288, 8}}};
    for (const Case &c : cases) {
        open()->showAt(&host, c.at, 6);
        EXPECT_EQ(popup->geometry().topLeft(), c.topLeft) << c.at.x() << "," << c.at.y();
        EXPECT_TRUE(host.rect().contains(popup->geometry()));
        popup->dismiss();
    }
    // Without an anchor nothing is shown.
    QuessaMousePopupMenuView *lone = open();
    lone->anchorView = nullptr;
    lone->showBelow(&host, false, 4);
    EXPECT_FALSE(lone->isVisible());
    // It was never shown or dismissed, so the test deletes it directly.
    delete lone;
}

TEST_F(QuessaPopupHostTest, ARowDismissesThenSelects)
{
    open()->showBelow(&host, false, 6);
    // When onDismiss runs the popup must still be a child of the host. The callback then drops the
    // owner's pointer, and the selection must still be reported afterwards without it.
    popup->onDismiss = [this] {
        calls << QStringLiteral("dismiss");
        EXPECT_TRUE(popup->parentWidget() == &host);
        popup = nullptr; // the owner lets go
    };
    // Kept because the callback clears popup, while the checks below still need the object.
    QuessaMousePopupMenuView *raw = popup;
    QTest::mouseClick(raw->rows()[2]->titleLabel->parentWidget(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("dismiss"), QStringLiteral("select 2")}));
    EXPECT_EQ(raw->parentWidget(), nullptr);
    EXPECT_FALSE(raw->isShown());
    // The popup is detached and hidden at once but deleted later, so it outlives the mouse handler
    // of its own row. Sending the deferred deletion by hand shows that it was really scheduled.
    QPointer<QuessaMousePopupMenuView> gone(raw);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(QuessaPopupHostTest, PressesOutsideCloseAfterTheyAreDelivered)
{
    // Any button closes the popup when pressed outside it. A press on the anchor or on the popup
    // itself leaves it open.
    struct Case {
        const char *where;
        Qt::MouseButton button;
        bool closes;
    } cases[] = {{"beneath", Qt::LeftButton, true},
                 {"beneath", Qt::RightButton, true},
                 {"beneath", Qt::MiddleButton, true},
                 {"anchor", Qt::LeftButton, false},
                 {"popup", Qt::LeftButton, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + std::to_string(int(c.button)));
        calls.clear();
        open()->showBelow(&host, false, 6);
        QWidget *target = QString::fromLatin1(c.where) == QLatin1String("beneath") ? static_cast<QWidget *>(beneath)
                          : QString::fromLatin1(c.where) == QLatin1String("anchor") ? static_cast<QWidget *>(anchor)
                                                                                    : popup.data();
        // For the popup case, (3, 3) lies within the 6 pixel padding, so no row is hit and nothing
        // is selected.
        QTest::mousePress(target, c.button, {}, QPoint(3, 3));
        // Not closed during the press itself.
        EXPECT_TRUE(popup && popup->isShown());
        // The closing is queued by the press and takes place here. By then the popup may be hidden
        // or already gone, so the next check accepts either.
        settle();
        EXPECT_EQ(!popup || !popup->isShown(), c.closes);
        QTest::mouseRelease(target, c.button, {}, QPoint(3, 3));
        if (c.closes) {
            QStringList want;
            // A push button emits pressed for the left button only, so right and middle presses
            // log just the dismissal. For the left one the press must come before it.
            if (c.button == Qt::LeftButton)
                want << QStringLiteral("beneath pressed");
            want << QStringLiteral("dismiss");
            EXPECT_EQ(calls, want);
        } else {
            EXPECT_FALSE(calls.contains(QStringLiteral("dismiss")));
            // Closes the popup by hand so the next case starts with none open. The entry this logs
            // is wiped by the clear at the top of the loop.
            popup->dismiss();
        }
        settle();
    }
    // A press in another window of the program closes it too.
    QWidget other;
    other.resize(100, 100);
    other.show();
    calls.clear();
    open()->showBelow(&host, false, 6);
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(50, 50));
    settle();
    EXPECT_EQ(calls, QStringList{QStringLiteral("dismiss")});
}

TEST_F(QuessaPopupHostTest, EscClosesAndTheWatchLeavesWithIt)
{
    open()->showBelow(&host, false, 6);
    // Opening should give the selected row the focus. A platform that doesn't activate the test
    // window can't grant that, so an inactive host is accepted too.
    ASSERT_TRUE(popup->rows()[0]->hasFocus() || !host.isActiveWindow());
    QTest::keyClick(popup->rows()[0], Qt::Key_Escape);
    EXPECT_EQ(calls, QStringList{QStringLiteral("dismiss")});
    // Keyboard: Down moves on, Enter chooses.
    calls.clear();
    open()->showBelow(&host, false, 6);
    QTest::keyClick(popup->rows()[0], Qt::Key_Down);
    QTest::keyClick(popup->rows()[1], Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("dismiss"), QStringLiteral("select 1")}));
    // A popup deleted while open leaves no watch behind: later presses and
    // keys reach the page untouched.
    calls.clear();
    open()->showBelow(&host, false, 6);
    delete popup.data();
    QTest::mouseClick(beneath, Qt::LeftButton);
    settle();
    // Just the button's press is expected: deleting an open popup must not report a dismissal
    // either.
    EXPECT_EQ(calls, QStringList{QStringLiteral("beneath pressed")});
}

class QuessaConfirmTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        host.resize(1024, 640);
        child = new QPushButton(QStringLiteral("under"), &host);
        child->setGeometry(10, 10, 100, 30);
        QObject::connect(child, &QPushButton::clicked, [this] { calls << QStringLiteral("under"); });
        host.show();
        settle();
    }
    // Presents a dialog from the child button, not from the window. Without withCancel, onCancel
    // stays unset, and cancelling must then close the dialog without a report.
    QuessaMouseConfirmDialog *make(bool withCancel)
    {
        auto *d = new QuessaMouseConfirmDialog(QStringLiteral("删除宏"), QStringLiteral("请谨慎进行操作"),
                                               QStringLiteral("<b>M1</b> 将被删除"));
        dialog = d;
        d->onConfirm = [this] {
            calls << QStringLiteral("confirm");
            // The dialog must already be out of the window when the callback runs, so that the
            // callback can open something else there.
            EXPECT_FALSE(host.isAncestorOf(dialog));
        };
        if (withCancel)
            d->onCancel = [this] { calls << QStringLiteral("cancel"); };
        d->present(child);
        return d;
    }
    QWidget host;
    QPushButton *child;
    QPointer<QuessaMouseConfirmDialog> dialog;
    QStringList calls;
};

TEST_F(QuessaConfirmTest, LayoutAndPlainTexts)
{
    make(true);
    EXPECT_EQ(dialog->parentWidget(), &host);
    EXPECT_EQ(dialog->geometry(), host.rect());
    EXPECT_EQ(dialog->card->size(), QSize(560, 204));
    EXPECT_EQ(dialog->card->geometry().center(), host.rect().center());
    // The box keeps 24 from the card's sides (560 - 48 = 512) and from its bottom (80 + 100 + 24 =
    // 204).
    EXPECT_EQ(dialog->messageBox->geometry(), QRect(24, 80, 512, 100));
    EXPECT_EQ(dialog->messageLabel->width(), 472);
    EXPECT_EQ(dialog->messageLabel->textFormat(), Qt::PlainText);
    // QRect::right() is x + width - 1, hence the + 1 to get the true edge. The confirm button ends
    // 24 from the card's side, and the cancel button ends 12 before it.
    EXPECT_EQ(dialog->confirmButton->geometry().right() + 1, 560 - 24);
    EXPECT_EQ(dialog->cancelButton->geometry().right() + 1 + 12, dialog->confirmButton->x());
    // The expected text goes through L as well, so the check doesn't depend on the active
    // language.
    EXPECT_EQ(dialog->confirmButton->text(), L(QStringLiteral("确定")));
    EXPECT_EQ(dialog->cancelButton->text(), L(QStringLiteral("取消")));
    // It follows the window's size; the card keeps its own.
    host.resize(1300, 800);
    settle();
    EXPECT_EQ(dialog->geometry(), host.rect());
    EXPECT_EQ(dialog->card->geometry().center(), host.rect().center());
    EXPECT_EQ(dialog->card->size(), QSize(560, 204));
    // Clicks on the veil or card reach nothing beneath and keep it open.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(dialog->card, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dialog->isPresented());
}

TEST_F(QuessaConfirmTest, EachWayOutRemovesItThenReports)
{
    struct Case {
        const char *how;
        bool withCancel;
        QStringList calls;
    } cases[] = {{"confirm", true, {QStringLiteral("confirm")}},
                 {"cancel", true, {QStringLiteral("cancel")}},
                 {"cancel", false, {}},
                 {"esc", true, {QStringLiteral("cancel")}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        calls.clear();
        QuessaMouseConfirmDialog *d = make(c.withCancel);
        const QString how = QString::fromLatin1(c.how);
        // Esc is sent to the cancel button, not to the dialog, so it has to work while a control
        // inside has the focus.
        if (how == QLatin1String("confirm"))
            QTest::mouseClick(d->confirmButton, Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(d->cancelButton, Qt::LeftButton);
        else
            QTest::keyClick(d->cancelButton, Qt::Key_Escape);
        EXPECT_EQ(calls, c.calls);
        // Must come before the deferred deletion is sent, since it still reads the dialog through
        // d.
        EXPECT_FALSE(host.isAncestorOf(d));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
    // A view without a window gets the dialog over itself.
    QWidget lone;
    lone.resize(700, 300);
    auto *d = new QuessaMouseConfirmDialog(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    // The widget is its own window and is never shown. The dialog becomes its child and is deleted
    // along with it at the end of the test.
    d->present(&lone);
    EXPECT_EQ(d->parentWidget(), &lone);
    EXPECT_EQ(d->geometry(), lone.rect());
}

} // namespace
