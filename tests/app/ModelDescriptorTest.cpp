#include "ShellHarness.h"
#include "sample_model/SampleModel.h"

#include "app/ModelRegistry.h"
#include "kit/PlaceholderPage.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/KImageButtons.h"
#include "kit/KTextButtons.h"
#include "models/legacy_receivers/RRRRRRVC.h"

#include <QLabel>
#include <QTest>

// Families registered from their folders (src/models/<model>/, and the
// sample family of sample_model/) open their pages from the home page.
class ModelDescriptors : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->home()->firmwareCheck = [this](int, double version, int, auto done) {
            checked << version;
            done(false);
        };
        h->settle();
    }
    void TearDown() override
    {
        h.reset();
        VirtualTimeTest::TearDown();
    }
    std::unique_ptr<ShellHarness> h;
    QList<double> checked;
};

TEST_F(ModelDescriptors, ASampleFamilyOpensItsPagesByItsRules)
{
    ASSERT_NE(ModelRegistry::find(DeviceType::S_Sowden), nullptr);
    EmulatedDevice *d = h->makeBareDevice(0x3022, QStringLiteral("Kestrune Sowden"));
    h->plug(d);
    h->settle();
    ASSERT_EQ(h->carousel(), QList<DeviceType>{DeviceType::S_Sowden});
    RootVC *home = h->home();
    // Its card has the family's buttons.
    const auto set = home->configView->buttonSet(home->configView->model);
    EXPECT_EQ(set.buttons, (QList<KTextImgButton *>{home->configView->configBtn, home->configView->upgradeBtn,
                                                    home->configView->setBtn}));
    EXPECT_EQ(set.titles.last(), "Sample settings");
    EXPECT_TRUE(home->configView->setBtn->isVisible());
    // Its query ran while its card was shown.
    EXPECT_EQ(home->configView->batteryLb->text(), "42");
    EXPECT_EQ(checked, QList<double>{1.07});

    // Its data manager receives the device's reports.
    sampleReports().clear();
    d->reply(QByteArray::fromHex("0102030405060708"));
    h->settle(10);
    ASSERT_EQ(sampleReports().size(), 1);
    EXPECT_EQ(sampleReports().first(), QByteArray::fromHex("0102030405060708"));

    // The configuration button opens the family's page.
    home->configClicked();
    h->settle();
    ASSERT_NE(home->currentChildViewController, nullptr);
    EXPECT_EQ(home->currentChildViewController->objectName(), "SampleConfigPage");
    EXPECT_FALSE(home->isCurrentVC);
    home->currentChildViewController->dismiss();
    h->settle();
    EXPECT_TRUE(home->isCurrentVC);

    // Its settings opening refuses: the home page stays, with the message.
    QStringList toasts;
    QObject::connect(home, &RootVC::toastRequested, [&toasts](const QString &t) { toasts << t; });
    home->settingClicked();
    h->settle();
    EXPECT_EQ(home->currentChildViewController, nullptr);
    EXPECT_TRUE(home->isCurrentVC);
    EXPECT_EQ(toasts.size(), 1);

    // The firmware page is USB only and refreshes the home page on return.
    home->upgradeClicked();
    h->settle();
    auto *update = qobject_cast<PlaceholderPage *>(home->currentChildViewController.data());
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->pageClass(), "SampleUpdatePage");
    home->currentIndex = 0;
    update->dismiss();
    h->settle();
    EXPECT_EQ(home->currentChildViewController, nullptr);
    EXPECT_EQ(h->carousel(), QList<DeviceType>{DeviceType::S_Sowden});
}

TEST_F(ModelDescriptors, ABootAnswerShowsTheClaimingFamilysBootCard)
{
    // A controller in its bootloader names a product id in its boot answer:
    // the family claiming it chooses the kind and the card; an id nobody
    // claims leaves the card as it is.
    struct Case {
        quint16 answerPid;
        bool claimed;
    };
    for (const Case c : {Case{0x30F1, true}, Case{0x30F2, false}}) {
        SCOPED_TRACE(c.answerPid);
        EmulatedHomeController *d = h->makeController(QStringLiteral("lunden-boot"));
        d->answerPid = c.answerPid;
        h->plug(d);
        h->settle();
        RootVC *home = h->home();
        ASSERT_NE(home->configView, nullptr);
        if (c.claimed) {
            EXPECT_EQ(h->hub.connectedDevice(), DeviceType::S_Sowden);
            EXPECT_EQ(home->titleLb->text(), "Sample bootloader");
            EXPECT_EQ(home->keyImg->imageName(), "firmware_home");
            EXPECT_TRUE(home->configView->upgradeBtn->isVisible());
        } else {
            EXPECT_NE(h->hub.connectedDevice(), DeviceType::S_Sowden);
            EXPECT_NE(home->titleLb->text(), "Sample bootloader");
        }
        h->unplug(d);
        h->settle();
    }
}

TEST_F(ModelDescriptors, LegacyReceiversOpenTheirUpdatePage)
{
    h->plug(h->makeDevice("corvat-receiver"));
    h->settle();
    ASSERT_EQ(h->carousel(), QList<DeviceType>{DeviceType::CorvatReceiver});
    ASSERT_NE(ModelRegistry::find(DeviceType::CorvatReceiver), nullptr);
    HomeEntry receiver;
    receiver.device = DeviceType::CorvatReceiver;
    const auto page = ModelRegistry::find(DeviceType::CorvatReceiver)->updatePage(receiver);
    ASSERT_TRUE(page.has_value()) << "the family names the update page";
    EXPECT_EQ(page->pageClass, "RRRRRRVC");
    QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
    h->settle();
    EXPECT_NE(qobject_cast<RRRRRRVC *>(h->home()->currentChildViewController.data()), nullptr);
}
