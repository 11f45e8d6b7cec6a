/*
 * Drives the kit's picture widgets with synthetic mouse, enter and leave events, then checks node
 * states, painted pixels and caption geometry. The hover tests share a fixture that gives a small
 * drawing to a fresh view at scale 1, so numbers from the SVG serve directly as event and pixel
 * positions. Events are handled synchronously, whereas time passes when a test advances the
 * virtual scheduler. The button and caption tests work on bare widgets without that fixture.
 */
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SVGHoverView.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Two keys (a tagged background and an untagged glyph each), a node that
// has no bounds and a logo to hide. The view box is 200 × 100.
const char kDrawing[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100" width="200" height="100">
  <rect width="200" height="100" fill="#000000"/>
  <g id="k_a" class="k_a_bg">
    <rect class="k_a_bg" x="10" y="40" width="40" height="40" fill="#FFFFFF"/>
    <path d="M25 55 h10 v10 h-10 z" fill="#FFFFFF"/>
  </g>
  <g id="k_b" transform="translate(100,0)">
    <rect class="k_b_bg" x="10" y="40" width="40" height="40" style="fill:#FFFFFF"/>
  </g>
  <g id="empty"/>
  <g id="logo"><circle cx="180" cy="15" r="10" fill="#FF0000"/></g>
</svg>)svg";

QColor pixelAt(QWidget *w, QPoint p)
{
    // grab() paints the widget at the time of the call, so a colour changed by the event just sent
    // is seen without waiting for a paint event.
    return QColor(w->grab().toImage().pixel(p));
}

void moveTo(QWidget *w, QPointF p)
{
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
    // sendEvent returns after the widget has handled the move, so callers can check its state on
    // the next line.
    QCoreApplication::sendEvent(w, &move);
}

class SvgHoverTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // The key list mixes two usable ids with a node without bounds and an id that is absent
        // from the drawing, so the hover tests also run with entries that cannot be hit.
        view = std::make_unique<SVGHoverView>(QByteArray(kDrawing),
                                              QStringList{"empty", "k_a", "k_b", "missing"},
                                              QStringList{"logo"});
        view->resize(200, 100); // scale 1: view and drawing coordinates agree
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        // Work left on the scheduler runs after the view is gone and before the base fixture is
        // taken down. A callback that still needed the view would show up here, not in a later
        // test.
        scheduler.runUntilIdle();
        VirtualTimeTest::TearDown();
    }
    std::unique_ptr<SVGHoverView> view;
};

} // namespace

TEST_F(SvgHoverTest, NodesAreFoundByIdWithTheirPlacement)
{
    EXPECT_EQ(view->nodeRect("k_a"), QRectF(10, 40, 40, 40));
    // The group's translation counts: x is 10 + 100 = 110.
    EXPECT_EQ(view->nodeRect("k_b"), QRectF(110, 40, 40, 40));
    EXPECT_TRUE(view->nodeRect("empty").isEmpty());
    EXPECT_TRUE(view->nodeRect("missing").isEmpty());
    // The class stands on both the group and its rectangle, yet it is listed once.
    EXPECT_EQ(view->nodeTags("k_a"), QStringList{"k_a_bg"});
}

TEST_F(SvgHoverTest, HiddenNodesAreNotDrawn)
{
    EXPECT_EQ(pixelAt(view.get(), {180, 15}), QColor(Qt::black));
    EXPECT_EQ(pixelAt(view.get(), {30, 45}), QColor(Qt::white)) << "untouched keys keep their colours";
}

TEST_F(SvgHoverTest, HoverMovesFromKeyToKeyAndLeaves)
{
    // This point is in the background square but above the glyph, which spans y 55 to 65. Below,
    // (15, 45) therefore samples the background and (30, 60) the glyph.
    moveTo(view.get(), {30, 45});
    EXPECT_EQ(view->activeNode, QStringLiteral("k_a"));
    EXPECT_EQ(view->nodeState("k_a"), 1);
    EXPECT_EQ(pixelAt(view.get(), {15, 45}), QColor(0x36, 0x36, 0x36)) << "tagged background";
    EXPECT_EQ(pixelAt(view.get(), {30, 60}), QColor(0x80, 0x80, 0x80)) << "untagged glyph";
    EXPECT_EQ(view->ss->parentWidget(), view.get());
    EXPECT_EQ(view->ss->downString(), QStringLiteral("[k_a_bg]"));
    // The caption is centred on the key: the middle at 30 less half the width, 76, gives x = -46.
    // Its top is 54 above the key's top at 40, so its bottom edge is at 32, 8 above the key.
    EXPECT_EQ(view->ss->geometry(), QRect(30 - 76, 40 - 54, 152, 46));

    moveTo(view.get(), {130, 45});
    EXPECT_EQ(view->nodeState("k_a"), 0) << "the first key is back at rest";
    EXPECT_EQ(view->nodeState("k_b"), 1);
    // A key that has been hovered does not go back to the white of the drawing; its rest colour is
    // now this dark grey.
    EXPECT_EQ(pixelAt(view.get(), {15, 45}), QColor(0x29, 0x29, 0x29));
    EXPECT_EQ(pixelAt(view.get(), {115, 45}), QColor(0x36, 0x36, 0x36)) << "inline style overridden";

    moveTo(view.get(), {80, 10}); // inside the view, on no key
    EXPECT_FALSE(view->activeNode.has_value());
    EXPECT_EQ(view->nodeState("k_b"), 0);
    // The caption is detached from the view but not deleted, so ss can still be used after the
    // pointer has left.
    EXPECT_EQ(view->ss->parentWidget(), nullptr);
}

TEST_F(SvgHoverTest, PressAndTapColourTheActiveKey)
{
    QSignalSpy taps(view.get(), &SVGHoverView::nodeTapped);
    moveTo(view.get(), {30, 45});
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(30, 45));
    EXPECT_EQ(view->nodeState("k_a"), 2);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(30, 45));
    // With the pointer still on the key, the release leads to state 3 and not back to the hover
    // state 1.
    EXPECT_EQ(view->nodeState("k_a"), 3);
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).toString(), QStringLiteral("k_a"));
}

TEST(KAnimalViewTest, AlternatesFramesAndStopsAfterFiveSeconds)
{
    VirtualScheduler scheduler;
    // The scheduler is installed before any view exists, and the inner braces destroy the views
    // before it is removed again.
    Scheduler::setInstance(&scheduler);
    {
        KAnimalView view({"Hint_Normal", "Hint_Click"});
        EXPECT_EQ(view.shownImage(), QStringLiteral("Hint_Click")) << "starts on the second name";
        view.startAnimation();
        scheduler.advance(300);
        EXPECT_EQ(view.shownImage(), QStringLiteral("Hint_Normal"));
        scheduler.advance(300);
        EXPECT_EQ(view.shownImage(), QStringLiteral("Hint_Click"));
        scheduler.advance(2000);
        view.startAnimation(); // restarts the five seconds
        // The restart comes 2600 ms after the first start, so this point is 7400 ms from the first
        // start but 4800 ms from the second. The next 300 ms make 5100 and pass the limit.
        scheduler.advance(4800);
        EXPECT_TRUE(view.isRunning());
        scheduler.advance(300);
        EXPECT_FALSE(view.isRunning());
        EXPECT_FALSE(view.imageView->isVisibleTo(&view));

        KAnimalView single({"Hint_Click"}); // too few names: stays empty
        single.startAnimation();
        EXPECT_FALSE(single.isRunning());
    }
    Scheduler::setInstance(nullptr);
}

TEST(KeyPictureButtons, SelectionFillSurvivesLeavingOnlyWhenSelected)
{
    struct Case { bool selected; bool fillAfterLeave; };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        CustomButton key;
        key.resize(40, 40);
        key.show();
        int clicks = 0;
        // Adds 1 when the code matches and 0 otherwise, so the count checks the reported code as
        // well.
        key.clickHandle = [&](int code) { clicks += code == KeyPicture::kKeyA; };
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&key, &enter);
        EXPECT_EQ(key.cornerRadius(), 7);
        EXPECT_EQ(key.borderWidth(), 2);
        QTest::mousePress(&key, Qt::LeftButton);
        // Set between press and leave, so the leave event has to decide: the fill stays for true
        // and becomes transparent for false, while radius and border are reset in both cases.
        key.status = c.selected;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&key, &leave);
        EXPECT_EQ(key.cornerRadius(), 2);
        EXPECT_EQ(key.borderWidth(), 0);
        EXPECT_EQ(key.backgroundColor()->alpha() > 0, c.fillAfterLeave);
        EXPECT_EQ(clicks, 1);
    }
}

TEST(KeyPictureButtons, LightKeyRingAndReportOrder)
{
    LightKeyButton key;
    QStringList order;
    key.clickHandle = [&](int) { order << "key"; };
    key.plinketClickHandle = [&](int) { order << "arcade"; };
    QTest::mousePress(&key, Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{"key", "arcade"}));

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&key, &enter);
    EXPECT_EQ(key.borderWidth(), 3);
    QCoreApplication::sendEvent(&key, &leave);
    EXPECT_EQ(key.borderWidth(), 2);
    key.setStatus(true);
    QCoreApplication::sendEvent(&key, &enter);
    EXPECT_EQ(key.borderWidth(), 4);
    QCoreApplication::sendEvent(&key, &leave);
    // A selected key keeps its ring of 4 with the pointer on or off; unselected it goes from 3
    // back to 2.
    EXPECT_EQ(key.borderWidth(), 4);
    QCoreApplication::processEvents();
    // 0.4 * 255 + 0.5 is 102.5, which the cast cuts to 102.
    EXPECT_EQ(key.backgroundColor()->alpha(), int(0.4 * 255 + 0.5));
}

TEST(KeyPictureButtons, CaptionLinePlacement)
{
    KShowView caption;
    caption.resize(152, 46);
    caption.setUpString("A");
    EXPECT_EQ(caption.upperRect(), QRectF(0, 11, 152, 20));
    caption.setDownString("Key");
    // A second line moves the first from y 11 up to 4. The two then cover 4 to 24 and 22 to 42:
    // they overlap by 2 and leave 4 free at the top and bottom of the 46.
    EXPECT_EQ(caption.upperRect(), QRectF(0, 4, 152, 20));
    EXPECT_EQ(caption.lowerRect(), QRectF(0, 22, 152, 20));
}
