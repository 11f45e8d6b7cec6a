/*
 * Tests two kit widgets by sending them input and moving time by hand. The tab tests give
 * FunctionBtnView clicks, a key press and hand-made enter and leave events, then read back its
 * picture, colours and reports. The animation tests share a fixture whose VirtualScheduler is
 * handed to each AnimatedImageView, so the expected frame and completion count follow from the
 * milliseconds a test advances.
 */
#include "kit/AnimatedImageView.h"
#include "kit/ColorUtils.h"
#include "kit/FunctionBtnView.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <memory>

namespace {

TEST(FunctionBtnView, AClickSelectsItAndReportsItOnce)
{
    QWidget bar;
    FunctionBtnView a(&bar);
    FunctionBtnView b(&bar);
    a.normalImg = QStringLiteral("摇杆");
    a.selecImg = QStringLiteral("摇杆-切换");
    a.setName(QStringLiteral("Sticks"));
    b.move(FunctionBtnView::positionOf(1));
    EXPECT_EQ(a.size(), QSize(88, 86));
    // Slot 1 starts 104 pixels along: the 88 of one tab and a gap of 16.
    EXPECT_EQ(b.pos(), QPoint(104, 0));
    EXPECT_EQ(a.accessibleName(), QStringLiteral("Sticks"));

    QList<std::pair<FunctionBtnView *, int>> reports;
    // Both tabs report into one list, so its size also shows that a click on one draws no report
    // from the other.
    for (FunctionBtnView *t : {&a, &b})
        QObject::connect(t, &FunctionBtnView::pressed, [&](FunctionBtnView *t2, int state) { reports.append({t2, state}); });

    EXPECT_FALSE(a.isSelec());
    EXPECT_EQ(a.shownImage(), QStringLiteral("摇杆"));
    EXPECT_EQ(a.titleColor(), QColor(Qt::white));
    QTest::mouseClick(&a, Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], std::make_pair(&a, 0));
    EXPECT_TRUE(a.isSelec());
    EXPECT_EQ(a.shownImage(), QStringLiteral("摇杆-切换"));
    EXPECT_EQ(a.titleColor(), colorFromHexString(QStringLiteral("#80D5FF")));
    EXPECT_EQ(a.underlineColor(), colorFromHexString(QStringLiteral("#80D5FF")));
    // A selected tab clicked again reports again; the keyboard presses too.
    b.setFocus();
    QTest::keyClick(&b, Qt::Key_Space);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1].first, &b);
}

TEST(FunctionBtnView, UnderlineFollowsThePointerOnlyWhenNotSelected)
{
    FunctionBtnView t;
    auto enter = [&t] {
        // sendEvent delivers before it returns, so the underline can be read straight after,
        // wherever the real pointer is.
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&t, &e);
    };
    auto leave = [&t] {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&t, &e);
    };
    // Only the alpha is compared, since at 0 the other channels cannot be seen.
    EXPECT_EQ(t.underlineColor().alpha(), 0);
    enter();
    EXPECT_EQ(t.underlineColor(), QColor(Qt::white));
    leave();
    EXPECT_EQ(t.underlineColor().alpha(), 0);
    t.setSelec(true);
    enter();
    EXPECT_EQ(t.underlineColor(), colorFromHexString(QStringLiteral("#80D5FF")));
    leave();
    EXPECT_EQ(t.underlineColor(), colorFromHexString(QStringLiteral("#80D5FF")));
}

class AnimatedImageViewTest : public ::testing::Test
{
protected:
    // Lives in the fixture so that it outlives the views made in a test body, which are given a
    // pointer to it.
    VirtualScheduler scheduler;
    QStringList frames() const
    {
        QStringList names;
        for (int i = 0; i < 6; ++i)
            names.append(QStringLiteral("Vibration_Highlight_%1").arg(i));
        return names;
    }
};

TEST_F(AnimatedImageViewTest, LoopsItsFramesAndCompletesAtTheFirst)
{
    AnimatedImageView v(nullptr, &scheduler);
    // existingImages drops the name that has no picture, so seven names go in and six come out.
    v.setImages(AnimatedImageView::existingImages(frames() + QStringList{QStringLiteral("no such picture")}));
    ASSERT_EQ(v.images(), frames());
    EXPECT_EQ(v.imageName(), QStringLiteral("Vibration_Highlight_0"));
    int completions = 0;
    v.hide();
    v.startAnimating(300, [&completions] { ++completions; });
    EXPECT_FALSE(v.isHidden());
    EXPECT_TRUE(v.isAnimating());
    EXPECT_EQ(v.currentImageIndex(), 1); // advanced at once
    // The start left index 1, so four ticks of 300 ms reach 5, the last frame; the next tick wraps
    // to 0 and completes the loop.
    scheduler.advance(300 * 4);
    EXPECT_EQ(v.currentImageIndex(), 5);
    EXPECT_EQ(completions, 0);
    scheduler.advance(300);
    EXPECT_EQ(v.currentImageIndex(), 0);
    EXPECT_EQ(completions, 1);
    // A full cycle of six frames takes 1.8 s.
    scheduler.advance(1800);
    EXPECT_EQ(completions, 2);

    // New frames start over at the first; the timer keeps running.
    v.setImages(frames().mid(0, 2));
    EXPECT_EQ(v.currentImageIndex(), 0);
    scheduler.advance(300);
    EXPECT_EQ(v.imageName(), QStringLiteral("Vibration_Highlight_1"));

    v.stopAnimating();
    EXPECT_FALSE(v.isAnimating());
    EXPECT_TRUE(v.isHidden());
    // Ten intervals pass without moving the index, so the timer has really ended and the view is
    // not merely hidden.
    scheduler.advance(3000);
    EXPECT_EQ(v.currentImageIndex(), 1);
}

TEST_F(AnimatedImageViewTest, NoFrameOrOneFrameCompletesOnEveryTick)
{
    for (int n : {0, 1}) {
        AnimatedImageView v(nullptr, &scheduler);
        v.setImages(frames().mid(0, n));
        EXPECT_EQ(v.hasImage(), n == 1);
        int completions = 0;
        v.startAnimating(100, [&completions] { ++completions; });
        // 300 ms hold three ticks of 100, each a completion; the step taken inside startAnimating
        // adds none.
        scheduler.advance(300);
        EXPECT_EQ(completions, 3) << n;
        EXPECT_EQ(v.currentImageIndex(), 0);
    }
}

} // namespace
