// Where a page puts the child page it shows.

#include "support/TestSupport.h"

#include "kit/BaseVC.h"
#include "kit/PageFactory.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A page in a colour of its own, drawn for any size or for the usual one.
class ColouredPage : public BaseVC
{
public:
    explicit ColouredPage(bool grows) : m_grows(grows) { setStyleSheet(QStringLiteral("background: #123456;")); }
    bool growsWithWindow() const override { return m_grows; }

private:
    bool m_grows;
};

class PageHostTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        opener = new BaseVC;
        opener->resize(800, 600);
        opener->show();
    }
    void TearDown() override
    {
        delete opener;
        VirtualTimeTest::TearDown();
    }
    BaseVC *opener = nullptr;
};

} // namespace

// In a window larger than a page is drawn for, the page keeps its size in
// the middle, the room around it in its colour, and the window shows one
// version label, in its corner; in a smaller window the page fills it.
TEST_F(PageHostTest, AChildPageStandsInTheMiddleOfALargeWindow)
{
    PageFactory::registerPage("ColouredPage", [] { return new ColouredPage(false); });
    PageFactory::registerPage("GrowingPage", [] { return new ColouredPage(true); });
    opener->resize(1920, 1000);
    opener->presentChildPage("ColouredPage");
    scheduler.runDue();
    BaseVC *page = opener->currentChildViewController.data();
    ASSERT_NE(page, nullptr);
    const QRect middle((1920 - BaseVC::largestPageWidth) / 2, (1000 - BaseVC::largestPageHeight) / 2,
                       BaseVC::largestPageWidth, BaseVC::largestPageHeight);
    EXPECT_EQ(page->geometry(), middle);
    EXPECT_FALSE(page->verison->isVisible());
    EXPECT_TRUE(opener->verison->isVisible());
    const QImage shot = opener->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0x12, 0x34, 0x56)) << "the room around the page is in its colour";

    opener->resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->geometry(), opener->rect());
    EXPECT_TRUE(page->verison->isVisible());

    opener->resize(1920, 1000);
    opener->presentChildPage("GrowingPage");
    scheduler.runDue();
    ASSERT_NE(opener->currentChildViewController, nullptr);
    EXPECT_EQ(opener->currentChildViewController->geometry(), opener->rect());
}


// A page opened from a page standing in the middle of a large window fills
// its opener but not the window: the window's own label stays the one
// shown, in its corner, and none of the pages over it shows another; once
// the window is small enough for the pages to fill it, the page on top
// shows its own, over the ones under it.
TEST_F(PageHostTest, APageOverACentredPageLeavesTheVersionToTheWindow)
{
    PageFactory::registerPage("ColouredPage", [] { return new ColouredPage(false); });
    opener->resize(1920, 1000);
    opener->presentChildPage("ColouredPage");
    scheduler.runDue();
    BaseVC *middle = opener->currentChildViewController.data();
    ASSERT_NE(middle, nullptr);
    middle->presentChildPage("ColouredPage");
    scheduler.runDue();
    BaseVC *top = middle->currentChildViewController.data();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->geometry(), middle->rect());
    const auto shown = [this](BaseVC *page) { return page->verison->isVisibleTo(opener); };
    EXPECT_TRUE(shown(opener));
    EXPECT_FALSE(shown(middle));
    EXPECT_FALSE(shown(top));

    opener->resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(top));

    opener->resize(1920, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown(top)) << "a larger window gives the corner back to the window's label";
    EXPECT_FALSE(shown(middle));
}
