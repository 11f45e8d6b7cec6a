/*
 * Plugs emulated devices into a launched shell and checks that the descriptor found for a device's
 * kind decides its card, its pages and what happens on return to the home page. The fixture puts
 * the sample family in place before the launch, and the tests let the harness settle after an
 * action before they read the home page, because the shell's work is scheduled. Three tests go
 * through the home page this way. The last plugs nothing: it asks the descriptors directly and
 * compares their answers with a table.
 */
#include "device/DeviceHub.h"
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
        installSampleModel();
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
        // The harness was built on the scheduler, so it goes while the base fixture is still up.
        h.reset();
        VirtualTimeTest::TearDown();
    }
    std::unique_ptr<ShellHarness> h;
    // Versions handed to the firmware check, in call order. It starts empty because each test gets
    // its own fixture object.
    QList<double> checked;
};

// One device is carried through all the steps, so their order matters: each page must be closed,
// with the home page current again, before the next button is tried.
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
    // Comparing the whole list also proves the count: a second check with the same version would
    // give two entries and fail.
    EXPECT_EQ(checked, QList<double>{1.07});

    // Its data manager receives the device's reports.
    sampleReports().clear();
    // The list was emptied just before, so the size of 1 below counts this reply alone.
    d->reply(QByteArray::fromHex("0102030405060708"));
    h->settle(10);
    ASSERT_EQ(sampleReports().size(), 1);
    EXPECT_EQ(sampleReports().first(), QByteArray::fromHex("0102030405060708"));

    // The configuration button opens the family's page.
    home->configClicked();
    h->settle();
    ASSERT_NE(home->currentChildViewController, nullptr);
    EXPECT_EQ(home->currentChildViewController->objectName(), "SampleConfigPage");
    // The home page stops being current while a child page is open, and is current again once the
    // dismissal has settled.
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
    // Counted before the firmware button is tried, so the one message comes from the refused
    // settings opening.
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
    // After the return the carousel must hold the same single kind, neither lost nor listed twice.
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
        // The trace prints the id in decimal: 12529 stands for 0x30F1 and 12530 for 0x30F2.
        SCOPED_TRACE(c.answerPid);
        // Both passes use the same controller, so the product id in the boot answer is the only
        // difference between them.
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
        // The device leaves before the next pass, so the unclaimed answer does not meet a card
        // left by the claimed one.
        h->unplug(d);
        h->settle();
    }
}

// The update page is checked twice: by asking the descriptor for its name, then by clicking the
// card's button and looking at the page that opens.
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
    // The cast gives null for a placeholder, so this needs the family's real page and not just the
    // right name.
    EXPECT_NE(qobject_cast<RRRRRRVC *>(h->home()->currentChildViewController.data()), nullptr);
}

// The families that have no pages of their own yet keep the pages, return
// rules and cards the home page gave their kinds.
TEST_F(ModelDescriptors, FamiliesWithoutPagesYetKeepTheirHomeRules)
{
    using D = DeviceType;
    struct Case {
        D kind;
        QString configPage; // empty: the card's configuration button opens nothing
        QString updatePage;
        bool refreshHomeOnReturn;
        // True: the card offers Firmware alone. False: it offers Config and then Firmware, in that
        // order.
        bool firmwareOnly;
    };
    // The card and the page are separate rules: S_QuessaMouseDongle has an empty configPage but
    // firmwareOnly false, so its Config button is there and opens nothing. The two Tobren2 rows
    // are the ones that do not refresh the home page on return.
    const QList<Case> cases = {
        {D::S_QuessaMouse, "QuessaMouseMainVC", "QuessaMouseUpdateVC", true, false},
        {D::S_QuessaMouseDongle, "", "QuessaMouseUpdateVC", true, false},
        {D::S_Tobren2, "", "Tobren2UpdateVC", false, true},
        {D::S_Tobren2Receiver, "", "Tobren2UpdateVC", false, true},
        {D::S_QuessaPro, "", "QuessaProUpdateVC", true, true},
        {D::S_QuessaProVost, "", "QuessaProUpdateVC", true, true},
        {D::S_QuessaProBoot, "", "QuessaProUpdateVC", true, true},
        {D::S_Brindle, "", "BrindleUpdateVC", true, true},
        {D::S_BrindleBoot, "", "BrindleUpdateVC", true, true},
        {D::S_BrindleReceiver, "", "BrindleUpdateVC", true, true},
        {D::S_BrindleReceiverBoot, "", "BrindleUpdateVC", true, true},
        {D::S_IlvanePlus, "", "IlvanePlusUpdateVC", true, true},
        {D::S_IlvanePlusBoot, "", "IlvanePlusUpdateVC", true, true},
        {D::S_IlvanePlusReceiver, "", "IlvanePlusUpdateVC", true, true},
        {D::S_IlvanePlusReceiverBoot, "", "IlvanePlusUpdateVC", true, true},
        {D::S_Ilvane, "", "IlvanePlusUpdateVC", true, true},
        {D::S_IlvaneBoot, "", "IlvanePlusUpdateVC", true, true},
        {D::S_IlvaneReceiver, "", "IlvanePlusUpdateVC", true, true},
        {D::S_IlvaneReceiverBoot, "", "IlvanePlusUpdateVC", true, true},
        {D::S_Fenlow, "", "FenlowUpdateVC", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(deviceTypeName(c.kind).toStdString());
        const ModelDescriptor *d = ModelRegistry::find(c.kind);
        ASSERT_NE(d, nullptr);
        HomeEntry entry;
        entry.device = c.kind;
        // A descriptor without configPage counts the same as one whose configPage returns nothing:
        // both end as an empty QString, which equals the "" in the table.
        const auto config = d->configPage ? d->configPage(entry) : std::nullopt;
        EXPECT_EQ(config ? config->pageClass : QString(), c.configPage);
        // Unlike configPage, updatePage has to be set for every row, and this is asserted before
        // the call below.
        ASSERT_TRUE(d->updatePage);
        const auto update = d->updatePage(entry);
        ASSERT_TRUE(update.has_value());
        EXPECT_EQ(update->pageClass, c.updatePage);
        EXPECT_EQ(update->refreshHomeOnReturn, c.refreshHomeOnReturn);
        EXPECT_FALSE(update->usbOnly);
        QList<ModelDescriptor::Button> buttons;
        // A family without cardButtons gets the default pair, Config and Firmware, so it can match
        // only a row with firmwareOnly false.
        if (d->cardButtons)
            for (const auto &b : d->cardButtons(c.kind, entry))
                buttons << b.button;
        else
            buttons = {ModelDescriptor::Button::Config, ModelDescriptor::Button::Firmware};
        EXPECT_EQ(buttons, c.firmwareOnly ? QList<ModelDescriptor::Button>{ModelDescriptor::Button::Firmware}
                                          : (QList<ModelDescriptor::Button>{ModelDescriptor::Button::Config,
                                                                            ModelDescriptor::Button::Firmware}));
    }
}
