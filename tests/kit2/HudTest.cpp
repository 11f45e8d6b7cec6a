/*
 * Exercises the shared Hud, which puts loading, text and toast overlays on a host widget, and the
 * choice of a host when none is given. The tests judge an overlay by its visibility, by what lies
 * topmost under a click, by the signals it sends and, for each kind of message, by the pixels
 * drawn. Time-outs run on the virtual scheduler, so both sides of a limit can be checked a
 * millisecond apart. Calls from a worker thread are queued and take effect when the GUI thread
 * processes its events.
 */
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/OverlayHost.h"
#include "support/DrawnMessage.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <thread>

namespace {

class HudTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        page = std::make_unique<QWidget>();
        page->resize(400, 300);
        button = new QPushButton(QStringLiteral("Write"), page.get());
        button->setGeometry(10, 10, 100, 30);
        page->show();
    }
    // The Hud is shared by all the tests and outlives each page, so its overlays are hidden before
    // their host is destroyed.
    void TearDown() override
    {
        Hud::shared()->hideLoading();
        Hud::shared()->hideText();
        page.reset();
        VirtualTimeTest::TearDown();
    }

    // What a click at `p` on the page would land on.
    QWidget *clickTarget(QPoint p) { return page->childAt(p); }
    // Objects released with deleteLater() stay alive until their deferred-delete event is handled.
    // This handles those events at once, without a running event loop.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<QWidget> page;
    // Owned by the page, and placed so that it covers the point (20, 20) the tests use as their
    // click.
    QPushButton *button = nullptr;
};

} // namespace

TEST_F(HudTest, LoadingCoversThePageUntilHidden)
{
    Hud *hud = Hud::shared();
    hud->showLoading(page.get());
    ProgressHudView *overlay = hud->loadHud();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), page->rect());
    EXPECT_EQ(clickTarget({20, 20}), overlay) << "clicks stop at the overlay";
    EXPECT_EQ(overlay->mode(), ProgressHudView::Mode::Indeterminate);

    // Resized while the overlay is up, since a size copied once from the host would leave a strip
    // where clicks reach the page.
    page->resize(500, 350);
    EXPECT_EQ(overlay->geometry(), page->rect()) << "the overlay follows its host";

    // Giving a progress value is what turns the spinner into a bar; no separate call sets the
    // mode.
    hud->setLoadingProgress(0.4);
    EXPECT_EQ(overlay->mode(), ProgressHudView::Mode::Determinate);
    EXPECT_DOUBLE_EQ(overlay->progress(), 0.4);

    hud->hideLoading();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(hud->loadHud(), overlay) << "the last overlay stays referenced";
    EXPECT_EQ(clickTarget({20, 20}), button);
}

TEST_F(HudTest, SecondLoadingReplacesTheFirst)
{
    Hud *hud = Hud::shared();
    hud->showLoading(page.get());
    // Guarded, because the second showLoading may delete the first overlay. A plain pointer could
    // not be asked about it afterwards.
    QPointer<ProgressHudView> first = hud->loadHud();
    hud->showLoading(page.get());
    ProgressHudView *second = hud->loadHud();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // The replaced overlay may still wait for its deferred deletion; after this it has to be gone,
    // with one overlay left on the page.
    flushDeletes();
    EXPECT_TRUE(first.isNull()) << "the replaced overlay does not pile up";
    EXPECT_EQ(page->findChildren<ProgressHudView *>().size(), 1);
}

TEST_F(HudTest, OverlaysLeaveWhenTheirTimeOutRunsOut)
{
    Hud *hud = Hud::shared();
    QSignalSpy loadingSpy(hud, &Hud::loadingTimedOut);
    QSignalSpy textSpy(hud, &Hud::textTimedOut);

    // The two overlays run on separate clocks: loading ends at 4999 + 1 = 5000 ms, while the text
    // stays until 5000 + 3000 = 8000 ms.
    hud->showLoading(page.get(), 5000);
    hud->showText(QStringLiteral("Updating"), page.get(), 8000);
    scheduler.advance(4999);
    EXPECT_TRUE(hud->loadHud()->isVisible());
    scheduler.advance(1);
    EXPECT_FALSE(hud->loadHud()->isVisible());
    EXPECT_EQ(loadingSpy.count(), 1);
    EXPECT_TRUE(hud->textHud()->isVisible());
    scheduler.advance(3000);
    EXPECT_FALSE(hud->textHud()->isVisible());
    EXPECT_EQ(textSpy.count(), 1);
    EXPECT_EQ(clickTarget({20, 20}), button);

    // An overlay hidden in time reports no time-out.
    hud->showLoading(page.get(), 5000);
    hud->hideLoading();
    // Goes well past the 5000 ms of the hidden overlay; the count stays at the 1 from before, so
    // hiding also cancels the time-out.
    scheduler.advance(10000);
    EXPECT_EQ(loadingSpy.count(), 1);
}

TEST_F(HudTest, DefaultTimeOutEndsAForgottenSpinner)
{
    Hud::shared()->showLoading(page.get());
    scheduler.advance(Hud::kDefaultLoadingTimeoutMs);
    EXPECT_FALSE(Hud::shared()->loadHud()->isVisible());
}

TEST_F(HudTest, LoadingScopeEndsTheOverlayOnEveryPath)
{
    auto work = [&](bool fail) {
        // The scope shows the overlay when built and hides it when it goes out of scope, so a
        // normal return and an exception both end it.
        Hud::LoadingScope scope(page.get());
        scope.setProgress(0.5);
        EXPECT_TRUE(Hud::shared()->loadHud()->isVisible());
        if (fail)
            throw std::runtime_error("device gone");
    };
    work(false);
    EXPECT_FALSE(Hud::shared()->loadHud()->isVisible());
    EXPECT_THROW(work(true), std::runtime_error);
    EXPECT_FALSE(Hud::shared()->loadHud()->isVisible());
}

TEST_F(HudTest, TextOverlayAndHideWithoutOne)
{
    Hud *hud = Hud::shared();
    hud->hideText(); // nothing shown: nothing happens
    hud->showText(QStringLiteral("Updating firmware"), page.get());
    ASSERT_NE(hud->textHud(), nullptr);
    EXPECT_EQ(hud->textHud()->labelText(), QStringLiteral("Updating firmware"));
    EXPECT_EQ(clickTarget({20, 20}), hud->textHud());
    hud->setTextProgress(0.75);
    EXPECT_EQ(hud->textHud()->mode(), ProgressHudView::Mode::Determinate);
    hud->hideText();
    EXPECT_FALSE(hud->textHud()->isVisible());
}

TEST_F(HudTest, ToastLetsClicksThroughAndRemovesItself)
{
    QSignalSpy spy(Hud::shared(), &Hud::toastShown);
    Hud::shared()->showToast(QStringLiteral("Saved"), page.get(), 1.5);
    ASSERT_EQ(spy.count(), 1);
    // Toasts have no accessor like loadHud(), so they are looked up among the page's children.
    auto toasts = page->findChildren<ProgressHudView *>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0]->isVisible());
    EXPECT_EQ(toasts[0]->mode(), ProgressHudView::Mode::Text);
    // The button is still what a click finds although the toast is visible, unlike with the
    // loading and text overlays.
    EXPECT_EQ(clickTarget({20, 20}), button);

    scheduler.advance(1499);
    EXPECT_EQ(page->findChildren<ProgressHudView *>().size(), 1);
    // Reaches 1500 ms, the 1.5 seconds asked for. The toast has to leave the page's children at
    // this moment, before any deferred deletion is flushed.
    scheduler.advance(1);
    EXPECT_TRUE(page->findChildren<ProgressHudView *>().isEmpty());
    flushDeletes();
}

// Every kind of message the kit tells, looked at where it is drawn: in a
// grab of the window, inside the message's box, its text's colour where
// the window drew something else before. A toast is drawn from the moment
// it shows to the end of its time, also over a host that was never resized
// or shown again after it came.
TEST_F(HudTest, EveryKindOfMessageIsDrawnWhileItIsTold)
{
    struct Case {
        const char *what;
        // Tells the message over the page; returns the widget that tells it.
        std::function<QWidget *(QWidget *page)> tell;
    };
    const QList<Case> cases = {
        {"a toast",
         [](QWidget *p) -> QWidget * {
             Hud::shared()->showToast(QStringLiteral("Saved"), p);
             return shownToast(QStringLiteral("Saved"));
         }},
        {"a toast of two lines",
         [](QWidget *p) -> QWidget * {
             const QString text = QStringLiteral("The profile could not be written to the controller, try again");
             Hud::shared()->showToast(text, p);
             return shownToast(text);
         }},
        {"a toast in Chinese",
         [](QWidget *p) -> QWidget * {
             Hud::shared()->showToast(QStringLiteral("请将固件更新到最新版本"), p);
             return shownToast(QStringLiteral("请将固件更新到最新版本"));
         }},
        {"the progress overlay's text",
         [](QWidget *p) -> QWidget * {
             Hud::shared()->showText(QStringLiteral("Updating 40%"), p);
             return Hud::shared()->textHud();
         }},
        {"the progress overlay's text with its bar",
         [](QWidget *p) -> QWidget * {
             Hud::shared()->showText(QStringLiteral("Updating 40%"), p);
             Hud::shared()->setTextProgress(0.4);
             return Hud::shared()->textHud();
         }},
        {"an alert",
         [](QWidget *p) -> QWidget * {
             // The page is given as parent and so owns the alert, which goes when the next case
             // replaces the page.
             return new KCustomAlertView(QStringLiteral("Delete the profile?"), QStringLiteral("OK"),
                                         QStringLiteral("Cancel"), p);
         }},
        {"an inline label",
         [](QWidget *p) -> QWidget * {
             auto *label = new QLabel(QStringLiteral("Update failed"), p);
             label->setStyleSheet(QStringLiteral("color: #FF5A5A;"));
             label->setGeometry(150, 60, 200, 24);
             label->show();
             return label;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh page for each case: the old one takes its child widgets with it, SetUp's button
        // included, so no earlier message can show up in the pictures.
        page = std::make_unique<QWidget>();
        page->resize(400, 300);
        // The pages' dark ground.
        QPalette ground = page->palette();
        ground.setColor(QPalette::Window, QColor(0x1B, 0x1D, 0x23));
        page->setPalette(ground);
        page->setAutoFillBackground(true);
        page->show();
        // Has to be taken before the message is told, as it is the picture that the later grabs
        // are compared with.
        const QImage before = windowShot(page.get());
        // Guarded, since a toast may delete itself when its time ends.
        QPointer<QWidget> message = c.tell(page.get());
        ASSERT_NE(message, nullptr);
        // An empty string means that the message was found in the picture; comparing strings
        // prints the reason when it was not.
        EXPECT_EQ(messageNotDrawn(message, before).toStdString(), "") << "as it shows";
        // Text mode marks the toasts, the messages here that leave by themselves. The others have
        // no end of time to check.
        if (qobject_cast<ProgressHudView *>(message.data())
            && static_cast<ProgressHudView *>(message.data())->mode() == ProgressHudView::Mode::Text) {
            scheduler.advance(int(Hud::kToastSeconds * 1000) - 1);
            ASSERT_FALSE(message.isNull());
            EXPECT_EQ(messageNotDrawn(message, before).toStdString(), "") << "at the end of its time";
            scheduler.advance(1);
            EXPECT_TRUE(message.isNull() || !message->isVisible()) << "gone after its time";
        }
        Hud::shared()->hideText();
        flushDeletes();
    }
}

TEST_F(HudTest, CallsFromAnotherThreadRunOnTheGuiThreadInOrder)
{
    Hud *hud = Hud::shared();
    // An earlier test may have left its last overlay referenced, so the check is for a change of
    // overlay and not for null.
    QPointer<ProgressHudView> before = hud->loadHud();
    QWidget *host = page.get();
    std::thread worker([hud, host] {
        hud->showLoading(host);
        hud->showText(QStringLiteral("Busy"), host);
        hud->hideText();
    });
    // Joining does not process events, so the three calls are still waiting in the queue at the
    // next check.
    worker.join();
    EXPECT_EQ(hud->loadHud(), before.data()) << "nothing runs before the GUI thread gets to it";
    QCoreApplication::processEvents();
    ASSERT_NE(hud->loadHud(), before.data());
    EXPECT_TRUE(hud->loadHud()->isVisible());
    // Shows that the order was kept: had hideText run ahead of showText, the text overlay would
    // still be up.
    EXPECT_FALSE(hud->textHud()->isVisible());
}

TEST_F(HudTest, QueuedShowForAPageThatWentAwayDoesNothing)
{
    auto doomed = std::make_unique<QWidget>();
    QWidget *raw = doomed.get();
    std::thread worker([raw] { Hud::shared()->showLoading(raw); });
    worker.join();
    // The page dies between the queuing of the call and its run, so the queued call must notice
    // that its host is gone before touching it.
    doomed.reset();
    QCoreApplication::processEvents();
    // No crash, and no overlay on any other page.
    EXPECT_TRUE(page->findChildren<ProgressHudView *>().isEmpty() ||
                !page->findChildren<ProgressHudView *>().last()->isVisible());
}

TEST(OverlayHost, FallsBackToTheRegisteredHostThenToADetachedView)
{
    // An active window would be chosen ahead of the fallbacks tested here.
    if (QApplication::activeWindow())
        GTEST_SKIP() << "a window is active";
    QWidget *detached = topContentView();
    ASSERT_NE(detached, nullptr);
    EXPECT_FALSE(detached->isVisible());
    EXPECT_EQ(detached->window(), detached);

    QWidget mainArea;
    setOverlayHost(&mainArea);
    EXPECT_EQ(topContentView(), &mainArea);
    // Unregistered before mainArea leaves the scope, so no pointer to a destroyed widget remains.
    // The detached view is then the same one as before, not a new one.
    setOverlayHost(nullptr);
    EXPECT_EQ(topContentView(), detached);
}
