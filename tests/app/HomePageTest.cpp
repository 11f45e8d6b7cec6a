#include "ShellHarness.h"

#include "app/MainWindow.h"
#include "platform/Localizer.h"
#include <QPushButton>
#include "kit/PlaceholderPage.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/KImageButtons.h"
#include "kit/KTextButtons.h"

#include <QDir>
#include <QTest>

class HomePage : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        h.reset();
        VirtualTimeTest::TearDown();
    }
    RootVC *home() const { return h->home(); }
    std::unique_ptr<ShellHarness> h;
};

TEST_F(HomePage, EmptyShowsOnlyThePrompt)
{
    EXPECT_TRUE(home()->tipLb->isVisible());
    EXPECT_FALSE(home()->titleLb->isVisible());
    EXPECT_FALSE(home()->keyImg->isVisible());
    EXPECT_FALSE(home()->leftBtn->isVisible());
    EXPECT_FALSE(home()->rightBtn->isVisible());
    EXPECT_EQ(home()->configView, nullptr);
}

TEST_F(HomePage, CarouselFollowsArrivalAndRemovalInRankOrder)
{
    EmulatedDevice *lunden = h->makeDevice("lunden");
    EmulatedDevice *corvat = h->makeDevice("corvat");
    EmulatedDevice *norrow = h->makeDevice("norrow-keyboard");
    h->plug(lunden);
    h->settle();
    EXPECT_EQ(h->carousel(), QList<DeviceType>{DeviceType::Lunden});
    EXPECT_FALSE(home()->tipLb->isVisible());
    EXPECT_FALSE(home()->leftBtn->isVisible());
    EXPECT_FALSE(home()->rightBtn->isVisible());
    ASSERT_NE(home()->configView, nullptr);

    h->plug(norrow);
    h->plug(corvat);
    h->settle();
    const QList<DeviceType> three = {DeviceType::Corvat, DeviceType::Lunden, DeviceType::S_NorrowKeyBoard};
    EXPECT_EQ(h->carousel(), three);
    // Arrows at index 0, 1 and 2.
    struct Step { int index; bool left; bool right; };
    for (const Step &s : {Step{0, false, true}, Step{1, true, true}, Step{2, true, false}}) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(home()->currentIndex, s.index);
        EXPECT_EQ(home()->leftBtn->isVisible(), s.left);
        EXPECT_EQ(home()->rightBtn->isVisible(), s.right);
        EXPECT_EQ(h->hub.connectedDevice(), three[s.index]);
        home()->stepRight();
        h->settle();
    }
    // Stepping right at the end keeps the last entry.
    EXPECT_EQ(home()->currentIndex, 2);

    h->unplug(lunden);
    h->settle();
    EXPECT_EQ(h->carousel(), (QList<DeviceType>{DeviceType::Corvat, DeviceType::S_NorrowKeyBoard}));
    EXPECT_EQ(home()->currentIndex, 0);

    h->unplug(corvat);
    h->unplug(norrow);
    h->settle();
    EXPECT_TRUE(h->carousel().isEmpty());
    EXPECT_TRUE(home()->tipLb->isVisible());
    EXPECT_FALSE(home()->titleLb->isVisible());
    EXPECT_EQ(home()->configView, nullptr);
}

TEST_F(HomePage, KeyboardReceiverGetsNoEntryOfItsOwn)
{
    h->plug(h->makeDevice("pavlin-receiver"));
    h->settle();
    EXPECT_EQ(h->hub.devices().size(), 1);
    EXPECT_TRUE(h->carousel().isEmpty());
    EXPECT_TRUE(home()->tipLb->isVisible());
}

TEST_F(HomePage, CardButtonOpensPlaceholderAndRemovalClosesIt)
{
    EmulatedDevice *lunden = h->makeDevice("lunden");
    h->plug(lunden);
    h->settle();
    ASSERT_NE(home()->configView, nullptr);
    QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
    h->settle();
    QPointer<BaseVC> page = home()->currentChildViewController;
    ASSERT_NE(page, nullptr);
    // The placeholder, or the family's page when an earlier test of this
    // program registered the families' pages.
    const auto pageClass = [](BaseVC *p) {
        auto *placeholder = qobject_cast<PlaceholderPage *>(p);
        return placeholder ? placeholder->pageClass() : QString::fromLatin1(p->metaObject()->className());
    };
    EXPECT_EQ(pageClass(page), "LundenUpdateVC");
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(home()->isCurrentVC);

    // The page's back button returns to the home page and deletes the page.
    if (auto *placeholder = qobject_cast<PlaceholderPage *>(page.data()))
        QTest::mouseClick(placeholder->backBtn, Qt::LeftButton);
    else
        page->dismiss();
    h->settle();
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(home()->isCurrentVC);

    // A page open while its device leaves is closed.
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle();
    page = home()->currentChildViewController;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pageClass(page), "LundenConfigVC");
    h->unplug(lunden);
    h->settle();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(home()->overlayView, nullptr);
}

TEST_F(HomePage, UpgradeOverWirelessAsksForUSB)
{
    h->plug(h->makeDevice("sgassin-wireless"));
    h->settle();
    QStringList toasts;
    QObject::connect(home(), &RootVC::toastRequested, [&toasts](const QString &t) { toasts << t; });
    home()->upgradeClicked();
    h->settle();
    EXPECT_EQ(home()->currentChildViewController, nullptr);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0], L("请使用 USB 连接"));
}

TEST_F(HomePage, RendersTwoDevicesToPng)
{
    h->plug(h->makeDevice("lunden"));
    h->plug(h->makeDevice("norrow-keyboard"));
    h->settle();
    h->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h->window()));
    h->settle();
    const QImage image = h->window()->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString path = QDir(testOutputDir()).filePath("home-two-devices.png");
    EXPECT_TRUE(image.save(path));
}
