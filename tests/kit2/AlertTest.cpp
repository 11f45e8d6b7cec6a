/*
 * Checks a confirm alert, a click-through cover and a placeholder view on live widgets. The alert
 * and cover tests get a fresh 800 x 600 page from the fixture, with one button near its top left.
 * They look at or press points over that button to learn whether something lies on top of it. Each
 * alert is a child of the page and takes itself off it once a button is pressed.
 */
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "kit/NoDataView.h"
#include "kit/OverlayView.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

struct AlertFixture : ::testing::Test
{
    void SetUp() override
    {
        page = std::make_unique<QWidget>();
        page->resize(800, 600);
        beneath = new QPushButton(QStringLiteral("Delete"), page.get());
        beneath->setGeometry(10, 10, 100, 30);
        page->show();
    }
    std::unique_ptr<QWidget> page;
    QPushButton *beneath = nullptr;
};

} // namespace

TEST_F(AlertFixture, CoversThePageAndReportsAfterRemovingItself)
{
    struct Case { bool confirm; bool withHandler; };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        QPointer<KCustomAlertView> alert =
            new KCustomAlertView(QStringLiteral("Delete?"), QStringLiteral("Delete"), QStringLiteral("Cancel"),
                                 page.get());
        EXPECT_EQ(alert->geometry(), page->rect());
        // The point (20, 20) lies inside the button at (10, 10, 100, 30). childAt passes over
        // hidden children, so this also shows that the constructor makes the alert visible.
        EXPECT_NE(page->childAt(20, 20), beneath) << "nothing beneath the alert takes a click";
        EXPECT_EQ(alert->alertView->geometry(), QRect((800 - 508) / 2, (600 - 240) / 2, 508, 240));

        std::optional<bool> result;
        bool stillOnPageWhenReported = true;
        if (c.withHandler)
            alert->clickHandle = [&](bool ok) {
                result = ok;
                stillOnPageWhenReported = alert && alert->parentWidget() == page.get();
            };
        // A press alone ends the alert; no release follows. Without a handler the press must still
        // remove it.
        QTest::mousePress(c.confirm ? alert->sureBtn : alert->cancleBtn, Qt::LeftButton);
        if (c.withHandler) {
            EXPECT_EQ(result, c.confirm);
            EXPECT_FALSE(stillOnPageWhenReported) << "removed first, then reported";
        }
        EXPECT_EQ(page->childAt(20, 20), beneath);
        // Deferred deletions wait for an event loop, which the test does not run, so they are
        // delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alert.isNull());
    }
}

TEST_F(AlertFixture, LongMessagesAreCutAtFiveLines)
{
    const QString longText = QStringLiteral("word ").repeated(200).trimmed();
    auto *alert = new KCustomAlertView(longText, QStringLiteral("OK"), QStringLiteral("Cancel"), page.get());
    EXPECT_LT(alert->showlabel->text().size(), longText.size());
    // The shown text must be a plain prefix of the 999 characters, so an added ellipsis would
    // fail.
    EXPECT_TRUE(longText.startsWith(alert->showlabel->text()));
    delete alert;
}

TEST_F(AlertFixture, LightCoverPassesSubviewClicksBehindIt)
{
    int behindClicks = 0;
    QObject::connect(beneath, &QPushButton::pressed, [&] { ++behindClicks; });
    auto *cover = new LightCoverView(page.get());
    cover->setGeometry(0, 0, 400, 300);
    auto *sub = new QPushButton(QStringLiteral("sub"), cover);
    sub->setGeometry(10, 10, 100, 30); // over the button beneath
    int subClicks = 0;
    QObject::connect(sub, &QPushButton::pressed, [&] { ++subClicks; });
    cover->show();

    // QTest sends the press to the cover itself, so the cover has to find out what lies at the
    // point. The cover sits at the page's origin, so (20, 20) falls in both buttons: the one
    // behind gets the press, the subview does not.
    QTest::mousePress(cover, Qt::LeftButton, {}, QPoint(20, 20)); // on the subview
    EXPECT_EQ(behindClicks, 1);
    EXPECT_EQ(subClicks, 0);
    QTest::mouseRelease(cover, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mousePress(cover, Qt::LeftButton, {}, QPoint(200, 200)); // the cover's own area
    EXPECT_EQ(behindClicks, 1);
}

TEST(NoDataViewTest, ShowsTheLocalisedPlaceholderText)
{
    NoDataView view;
    EXPECT_FALSE(view.titleLabel()->text().isEmpty());
    view.resize(240, 200);
    view.show();
    EXPECT_EQ(view.titleLabel()->y(), 200 / 2 - 30 + 32 + 16);
}
