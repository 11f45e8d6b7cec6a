// The option rows of the keyboard settings pages: the value box, the row
// and the modal option list, by mouse and by keyboard.

#include "kit/SettingRowViews.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <vector>

namespace {

class SettingRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.resize(1024, 640);
        page.show();
    }
    SelectionOverlay *open(const QStringList &items, int selected)
    {
        auto *overlay = new SelectionOverlay(page.rect(), items, selected, &page);
        overlay->setupUI();
        overlay->onSelected = [this](int i) { chosen.push_back(i); };
        overlay->show();
        QApplication::processEvents();
        return overlay;
    }
    static QStringList five() { return {"a", "b", "c", "d", "e"}; }
    QList<SelectionOverlay *> overlays() const
    {
        return page.findChildren<SelectionOverlay *>(Qt::FindDirectChildrenOnly);
    }

    QWidget page;
    std::vector<int> chosen;
};

} // namespace

// Five items with the third current: six rows (the cancel entry last, -1),
// the check mark on the third option only.
TEST_F(SettingRows, OverlayListsTheItemsAndCancelWithOneCheckMark)
{
    SelectionOverlay *overlay = open(five(), 2);
    const QList<OptionRowView *> rows = overlay->rows();
    ASSERT_EQ(rows.size(), 6);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->index, i < 5 ? i : -1);
        EXPECT_EQ(rows[i]->checkView != nullptr, i == 2);
        EXPECT_EQ(rows[i]->size(), QSize(280, 40));
    }
    EXPECT_EQ(rows[5]->titleLb->text().isEmpty(), false);
    // The panel sits in the middle of the page.
    EXPECT_TRUE(overlay->containerView->geometry().contains(page.rect().center()));
}

// Every way out: an option by click, Space or Enter calls onSelected once
// with its index; the cancel entry, a click on the backdrop and Esc call
// nothing. Each closes the overlay.
TEST_F(SettingRows, EveryWayOutClosesTheOverlayAndOnlyAnOptionChooses)
{
    enum class How { clickOption, spaceOnOption, enterOnOption, clickCancel, enterOnCancel, backdrop, escape };
    const struct {
        How how;
        std::vector<int> chosen;
    } cases[] = {
        {How::clickOption, {3}},   {How::spaceOnOption, {3}}, {How::enterOnOption, {3}}, {How::clickCancel, {}},
        {How::enterOnCancel, {}}, {How::backdrop, {}},       {How::escape, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.how));
        chosen.clear();
        SelectionOverlay *overlay = open(five(), 0);
        QPointer<SelectionOverlay> alive(overlay);
        OptionRowView *option = overlay->rows().at(3);
        OptionRowView *cancel = overlay->rows().last();
        switch (c.how) {
        case How::clickOption:
            QTest::mouseClick(option, Qt::LeftButton);
            break;
        case How::spaceOnOption:
            QTest::keyClick(option, Qt::Key_Space);
            break;
        case How::enterOnOption:
            QTest::keyClick(option, Qt::Key_Return);
            break;
        case How::clickCancel:
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        case How::enterOnCancel:
            QTest::keyClick(cancel, Qt::Key_Enter);
            break;
        case How::backdrop:
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case How::escape:
            // Esc from the focused option reaches the overlay.
            QTest::keyClick(overlay->rows().at(0), Qt::Key_Escape);
            break;
        }
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_TRUE(overlays().isEmpty());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);
    }
}

// A click inside the panel but between the rows neither chooses nor closes.
TEST_F(SettingRows, AClickOnThePanelItselfKeepsTheOverlay)
{
    SelectionOverlay *overlay = open(five(), 0);
    const QRect panel = overlay->containerView->geometry();
    QTest::mouseClick(overlay, Qt::LeftButton, {}, panel.topLeft() + QPoint(4, 4));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(overlays().size(), 1);
}

// Focus starts on the current option, Tab walks the options in order, and
// Esc gives focus back to the value box that opened the list.
TEST_F(SettingRows, FocusStartsOnTheCurrentOptionAndReturnsToTheOpener)
{
    auto *box = new ValueDisplayButton(&page);
    box->show();
    page.activateWindow();
    QApplication::processEvents();
    box->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    SelectionOverlay *overlay = open(five(), 2);
    EXPECT_EQ(QApplication::focusWidget(), overlay->rows().at(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), overlay->rows().at(3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

// The value box: a click counts on release (a press alone does nothing), and
// Space or Enter click it; the row forwards the click to onSelectRequest.
TEST_F(SettingRows, ValueBoxClicksOnReleaseAndByKeyboard)
{
    auto *row = new SelectRowView(QStringLiteral("Volume"), &page);
    row->setGeometry(0, 0, 768, 72);
    row->show();
    int requests = 0;
    row->onSelectRequest = [&] { ++requests; };
    ValueDisplayButton *box = row->valueButton;
    QApplication::processEvents();
    QTest::mousePress(box, Qt::LeftButton);
    EXPECT_EQ(requests, 0);
    QTest::mouseRelease(box, Qt::LeftButton);
    EXPECT_EQ(requests, 1);
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(box->accessibleName(), QStringLiteral("Volume"));
    // The box ends 32 before the row's right edge, 36 high, at least 100 wide.
    EXPECT_EQ(box->geometry().right() + 1, 768 - 32);
    EXPECT_EQ(box->height(), 36);
    EXPECT_GE(box->width(), 100);
}

// setValueText from another thread lands on the GUI thread once queued work
// runs.
TEST_F(SettingRows, ValueTextFromAnotherThreadArrivesQueued)
{
    auto *box = new ValueDisplayButton(&page);
    QThread *worker = QThread::create([box] { box->setValueText(QStringLiteral("10 min")); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(box->valueText().isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(box->valueText(), QStringLiteral("10 min"));
    EXPECT_EQ(box->sizeHint().width(), box->label->sizeHint().width() + 44);
}
