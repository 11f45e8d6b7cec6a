/*
 * Checks a two-picture chooser through mouse, pointer and keyboard. Each choice is reported as 0
 * for left or 1 for right, even when it repeats the current one, and the pictures' image names
 * show the chosen, marked or normal state. Images change with a fade, so the tests let it run out
 * before reading a name.
 */
#include "kit/KImageView.h"
#include "kit/LightColorSyncView.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class LightColorSyncViewTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        view = std::make_unique<LightColorSyncView>();
        view->resize(200, 60);
        view->selectionChangedCallback = [this](int side) { reports << side; };
        view->show();
    }
    // Runs the whole fade on virtual time; image names are read after it.
    void settle() { scheduler.advance(LightColorSyncView::fadeMs); }

    std::unique_ptr<LightColorSyncView> view;
    QList<int> reports;
};

TEST_F(LightColorSyncViewTest, PicturesChooseAndTheTitleRowDoesNot)
{
    // In this view of 200 by 60, y = 10 hits the title and y = 45 the pictures, with x = 150 on
    // the right one.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {100, 10}); // title row
    EXPECT_TRUE(reports.isEmpty());
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {150, 45});
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {150, 45}); // again: told again
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {20, 45});
    EXPECT_EQ(reports, (QList<int>{1, 1, 0}));
    EXPECT_TRUE(view->isLeftSelected);
    EXPECT_FALSE(view->isRightSelected);
    settle();
    EXPECT_EQ(view->leftImgView->imageName(), QStringLiteral("LtoR_Selection"));
    EXPECT_EQ(view->rightImgView->imageName(), QStringLiteral("RtoL_Normal"));
}

TEST_F(LightColorSyncViewTest, PointerMarksItsSideButTheChosenImageWins)
{
    view->updateHover(150);
    settle();
    EXPECT_EQ(view->rightImgView->imageName(), QStringLiteral("RtoL_Enter"));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {150, 45});
    view->updateHover(160);
    settle();
    // The right side stays in state 1, the chosen one, although the pointer is over it.
    EXPECT_EQ(view->stateOf(false), 1);
    EXPECT_EQ(view->rightImgView->imageName(), QStringLiteral("RtoL_Selection"));
    view->updateHover(20);
    settle();
    EXPECT_EQ(view->leftImgView->imageName(), QStringLiteral("LtoR_Enter"));
}

TEST_F(LightColorSyncViewTest, KeyboardChoosesTheMarkedPicture)
{
    view->setFocus();
    // An arrow key just marks a side; nothing is reported until Space or Return.
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(reports, (QList<int>{1, 0}));
}
