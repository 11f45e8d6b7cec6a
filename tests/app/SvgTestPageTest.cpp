#include "support/TestSupport.h"

#include "app/TTest.h"
#include "kit/SVGHoverView.h"

// The developer page's keyboard drawing in the kit's hover view.
TEST(SvgTestPage, KeyBackgroundsHoverAndSecondLegendsAreHidden)
{
    TTest page;
    page.resize(1100, 720);
    page.show();
    ASSERT_NE(page.hoverView, nullptr);
    SVGHoverView *view = page.hoverView;
    EXPECT_EQ(view->geometry(), QRect(180, 400, 700, 295));
    // Tags become the ids of the nodes that carry them.
    EXPECT_TRUE(view->hoverNodes.contains("q_bg"));
    EXPECT_TRUE(view->hoverNodes.contains("minus_bg")) << "kMINUS gives kminus_bg";
    EXPECT_TRUE(view->hoverNodes.contains("fn1_bg")) << "the Fn key's tag is k_fn1_bg";
    EXPECT_TRUE(view->hiddenNodes.contains("1_4"));
    EXPECT_TRUE(view->hiddenNodes.contains("equal_4"));
    EXPECT_TRUE(view->hiddenNodes.contains("esc_led"));
    EXPECT_FALSE(view->hoverNodes.contains("1_4"));

    // The pointer over a key background takes the hover state.
    const QRectF key = view->nodeRect("w_bg");
    ASSERT_FALSE(key.isEmpty());
    view->hoverAt(key.center());
    EXPECT_EQ(view->activeNode, QString("w_bg"));
    EXPECT_EQ(view->nodeState("w_bg"), 1);
    view->clearHover();
    EXPECT_EQ(view->nodeState("w_bg"), 0);

    // A drawing that is not there leaves the page empty.
    EXPECT_FALSE(page.loadSVG("no-such-drawing"));
}
