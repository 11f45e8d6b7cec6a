/*
 * Exercises two widgets: the table of configuration slots and the picture view for a single key.
 * The list tests fill datas, show the host window so that the table is built, then read its cells
 * or click them and inspect the recorded callbacks. Reloads are followed by a turn of the event
 * loop before the result is read. The key tests install a small key table first, because the view
 * gets its picture and title from there, and then send pointer events straight to the view.
 */
#include "support/TestSupport.h"

#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/GamepadConfigTableView.h"

#include "kit/ConfigTableView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A default slot for switchMode with just the file name replaced; the name is what the list tests
// vary, including the word that marks an empty slot.
GamepadSlotConfig slot(const QString &name)
{
    GamepadSlotConfig s = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
    s.fileName = ConfigFileName::fromText(name);
    return s;
}

// One call of the list's clickHandle, with its arguments in the order they arrive.
struct Click {
    int kind;
    int row;
    QPointF point;
    float offset;
};

class ConfigListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(420, 300);
        // The host is the parent and deletes the list, so the fixture must not.
        list = new GamepadConfigTableView(&host);
        list->setGeometry(10, 20, 400, 160);
        list->clickHandle = [this](int kind, int row, QPointF p, float off) { clicks.append({kind, row, p, off}); };
    }
    void show()
    {
        host.show();
        // Lets the events posted by showing the window run, after which the rows can be read.
        QApplication::processEvents();
    }
    QWidget host;
    GamepadConfigTableView *list;
    QList<Click> clicks;
};

TEST_F(ConfigListTest, EmptyListHasNoRows)
{
    show();
    EXPECT_TRUE(list->isBuilt());
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(ConfigListTest, ReloadBeforeTheListIsBuiltDoesNothing)
{
    // The reload finds no built table and leaves it so, but the data stays in datas, and the build
    // on showing picks it up as one row.
    list->datas = {slot("A")};
    list->reloadDataOnMain();
    QApplication::processEvents();
    EXPECT_FALSE(list->isBuilt());
    show();
    EXPECT_EQ(list->rowCount(), 1);
}

TEST_F(ConfigListTest, CurrentAndStoredRows)
{
    const QString empty = emptyProfileWord();
    list->datas = {slot("Race"), slot(empty)};
    show();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->nameColumnWidth(), 338);
    EXPECT_EQ(list->rowText(0), "       Race");
    EXPECT_TRUE(list->nameCell(0)->picImageView->isVisibleTo(list));
    EXPECT_FALSE(list->nameCell(1)->picImageView->isEnabled());
    EXPECT_FALSE(list->moreCell(1)->canClick);
    EXPECT_FALSE(list->moreCell(1)->moreBtn->textField->isEnabled());

    // Changing the flag alone is not enough for the test: the rows are read after a reload and a
    // turn of the event loop. In the list that is not current, the indent shrinks, the picture
    // goes, and the empty row's second cell becomes clickable.
    list->isCurrent = false;
    list->reloadDataOnMain();
    QApplication::processEvents();
    EXPECT_EQ(list->rowText(0), "    Race");
    EXPECT_FALSE(list->nameCell(0)->picImageView->isVisibleTo(list));
    EXPECT_TRUE(list->moreCell(1)->canClick);
    QApplication::processEvents();
    keepShot(&host, QStringLiteral("gamepad-config-list.png"));
}

TEST_F(ConfigListTest, ClicksReportKindRowPointAndOffset)
{
    // Eight named rows and an empty one, more than the 160 pixel high list can show, so that it
    // can scroll by 120 below.
    for (int i = 0; i < 8; ++i)
        list->datas.append(slot(QStringLiteral("P%1").arg(i)));
    list->datas.append(slot(emptyProfileWord()));
    show();

    QTest::mouseClick(list->nameCell(1)->configBtn->textField, Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0].kind, 1);
    EXPECT_EQ(clicks[0].row, 1);
    // A click on the name cell carries no position; the second cell's click does.
    EXPECT_EQ(clicks[0].point, QPointF(0, 0));

    list->scrollView()->verticalScrollBar()->setValue(120);
    QApplication::processEvents();
    RightTableViewCell *more = list->moreCell(2);
    const QPoint at(5, 5);
    QTest::mouseClick(more->moreBtn->textField, Qt::LeftButton, {}, at);
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[1].kind, 0);
    EXPECT_EQ(clicks[1].row, 2);
    EXPECT_FLOAT_EQ(clicks[1].offset, 120.0f);
    // Mapped after scrolling, since the reported point is the click's place in the host window as
    // the row is seen, with the scroll offset passed separately.
    const QPointF expected = more->moreBtn->textField->mapTo(&host, at);
    EXPECT_EQ(clicks[1].point, expected);

    // The empty row reports nothing from either cell.
    const int last = list->rowCount() - 1;
    QTest::mouseClick(list->nameCell(last)->configBtn->textField, Qt::LeftButton);
    QTest::mouseClick(list->moreCell(last)->moreBtn->textField, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 2);
}

class KeyImageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key table is shared by the whole program, so TearDown must clear it again. Key 7
        // stands for a key with a translatable title; every other key gets the picture of A.
        CustomImageView::keyTable() = [](quint8 key) {
            if (key == 7)
                return KeyDisplayRecord{QStringLiteral("mapping_Turbo_Normal"), L(QStringLiteral("连发"))};
            return KeyDisplayRecord{QStringLiteral("mapping_A_Normal"), QStringLiteral("A")};
        };
    }
    void TearDown() override { CustomImageView::keyTable() = nullptr; }

    // Sends the event directly and synchronously, so neither a real pointer nor a visible window
    // is needed.
    static void enter(QWidget *w)
    {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget *w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(KeyImageViewTest, PointerStates)
{
    CustomImageView v(1, false);
    // The record's name without its "Normal" ending; the pointer states add their own ending to
    // it.
    EXPECT_EQ(v.baseImageName, "mapping_A_");
    EXPECT_EQ(v.currentImageName(), "mapping_A_Normal");
    enter(&v);
    EXPECT_EQ(v.currentImageName(), "mapping_A_Enter");
    EXPECT_TRUE(v.hasBorder());
    leave(&v);
    EXPECT_EQ(v.currentImageName(), "mapping_A_Normal");
    EXPECT_FALSE(v.hasBorder());

    // A highlighted view shows the selection picture under the pointer and keeps it when the
    // pointer leaves, instead of returning to "Normal".
    v.isHighlighted = true;
    enter(&v);
    EXPECT_EQ(v.currentImageName(), "mapping_A_Selection");
    leave(&v);
    EXPECT_EQ(v.currentImageName(), "mapping_A_Selection");

    // In the macro state the picture comes from baseMacroImageName. Entering adds the border but
    // must not replace the state, and leaving must not reset it.
    v.currentState = KeyImageView::Macro;
    v.baseMacroImageName = QStringLiteral("mapping_A_Macro");
    enter(&v);
    EXPECT_EQ(v.currentImageName(), "mapping_A_Macro");
    EXPECT_TRUE(v.hasBorder());
    leave(&v);
    EXPECT_EQ(v.currentState, KeyImageView::Macro);
}

TEST_F(KeyImageViewTest, FunctionKeysAndClicks)
{
    // The same key with the flag set shows its title, and without it the picture. The expected
    // title goes through L() too, so the test holds in any language.
    CustomImageView withTitle(7, true);
    EXPECT_TRUE(withTitle.showsTitle());
    EXPECT_EQ(withTitle.titleText(), L(QStringLiteral("连发")));
    CustomImageView withPicture(7, false);
    EXPECT_FALSE(withPicture.showsTitle());
    EXPECT_EQ(withPicture.currentImageName(), "mapping_Turbo_Normal");

    withPicture.resize(40, 40);
    QTest::mouseClick(&withPicture, Qt::LeftButton); // no handler: nothing
    // A value no quint8 key can have, so 7 proves that the handler ran.
    int got = -1;
    withPicture.clickHandle = [&got](quint8 key) { got = key; };
    QTest::mouseClick(&withPicture, Qt::LeftButton);
    EXPECT_EQ(got, 7);
}

} // namespace
