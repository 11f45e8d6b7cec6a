// A firmware update from the home page while another device comes or goes:
// the update page stays open, the update runs to its end on its own device
// (its restart included) and ends once, the update flag is cleared by that
// end alone, and Home then shows the updated device's card with the other
// device listed as it is now.

#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/DeviceHub.h"
#include "device/DeviceLine.h"
#include "device/GamepadDevice.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "gamepad/ControllerWriteSession.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/KTextButtons.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "models/plinket/emulator/EmulatedPlinket.h"

#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr quint32 kImageBase = 0x08004000; // where segmentBytes() places its data

class UpdateBesideOtherDevices : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        h.reset();
        forgetServer();
        KSaveKeyData::shared().isUpdateStatus = false;
        VirtualTimeTest::TearDown();
    }

    // Clicks the firmware button of the card shown and waits for the update
    // page's list (null: no update page opened); the update's ends go to
    // `ends` while `listener` lives.
    QPointer<LegacyReceiverUpdatePage> openUpdatePage(QObject &listener, QList<bool> &ends)
    {
        QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        QPointer<LegacyReceiverUpdatePage> page =
            qobject_cast<LegacyReceiverUpdatePage *>(h->home()->currentChildViewController.data());
        if (!page)
            return nullptr;
        EXPECT_TRUE(h->settleUntil([&] { return page && page->rows().size() == 1; })) << "no firmware listed";
        QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                         [&ends](bool ok, const QString &) { ends.append(ok); });
        return page;
    }

    FirmwareTestServer server;
    std::unique_ptr<ShellHarness> h;
};

TEST_F(UpdateBesideOtherDevices, TheUpdatePageStaysAndTheUpdateEndsOnItsDevice)
{
    struct Case {
        const char *name;
        // The other device is plugged before the update (and unplugged
        // during it), else plugged during it.
        bool pluggedBefore;
    };
    const Case cases[] = {
        {"a mouse plugged during the update", false},
        {"a mouse unplugged during the update", true},
    };
    const QByteArray image = patternBytes(300, 9);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveFirmwareList(server, {{QStringLiteral("fw.dat"), segmentBytes(image, 0x0203, 0x600B), QStringLiteral("2024-06-01")}});
        auto *plinket = qobject_cast<EmulatedPlinket *>(h->makeDevice(QStringLiteral("plinket")));
        ASSERT_NE(plinket, nullptr);
        plinket->version = 123;
        plinket->beta = 2;
        plinket->versionPid = 0x600B;
        h->plug(plinket);
        h->settle(2000);
        EmulatedDevice *mouse = h->makeDevice(QStringLiteral("mouse"));
        if (c.pluggedBefore) {
            h->plug(mouse);
            h->settle(2000);
        }
        ASSERT_TRUE(h->showOnCarousel(DeviceType::S_Plinket));
        QObject listener;
        QList<bool> ends;
        QPointer<LegacyReceiverUpdatePage> page = openUpdatePage(listener, ends);
        ASSERT_NE(page, nullptr);
        page->updateBtn->clickHandle();
        // Once the controller is in its bootloader, the other device comes
        // or goes.
        ASSERT_TRUE(h->settleUntil([&] { return !plinket->bootCommands().isEmpty() || !ends.isEmpty(); }));
        ASSERT_TRUE(ends.isEmpty()) << "the update ended before the other device came or went";
        ASSERT_TRUE(KSaveKeyData::shared().isUpdateStatus);
        if (c.pluggedBefore)
            h->unplug(mouse);
        else
            h->plug(mouse);
        h->settle(200);
        EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus) << "the update flag is the update's own";
        ASSERT_TRUE(page) << "the update page stays open";
        EXPECT_EQ(h->home()->currentChildViewController, page.data());

        ASSERT_TRUE(h->settleUntil([&] { return !ends.isEmpty(); }));
        h->settle(20000);
        ASSERT_EQ(ends, QList<bool>{true});
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->isUpdating());
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_EQ(plinket->flash(kImageBase, image.size()), image);
        EXPECT_EQ(plinket->restarts(), 1);

        page->dismiss();
        h->settle(2000);
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(h->home()->overlayView, nullptr);
        const HomeEntry shown = h->home()->devices.value(h->home()->currentIndex);
        EXPECT_EQ(shown.device, DeviceType::S_Plinket);
        ASSERT_NE(h->home()->configView, nullptr);
        EXPECT_EQ(h->home()->configView->model.device, DeviceType::S_Plinket);
        EXPECT_EQ(h->carousel().contains(DeviceType::Mouse), !c.pluggedBefore);

        if (mouse->isPlugged())
            h->unplug(mouse);
        h->unplug(plinket);
        h->settle();
    }
}

// Two Plinkets plugged, the second's firmware page opened and its update
// started, the language switched while it runs (the page redraws and asks
// its device again): every write goes to the second, the first receives
// nothing that changes it, and the update ends once, truly, on the second.
TEST_F(UpdateBesideOtherDevices, TheUpdateOfOneOfTwoTwinsWritesOnlyThatOne)
{
    const QByteArray image = patternBytes(300, 10);
    serveFirmwareList(server, {{QStringLiteral("fw.dat"), segmentBytes(image, 0x0203, 0x600B), QStringLiteral("2024-06-01")}});
    EmulatedPlinket *twins[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto *device = qobject_cast<EmulatedPlinket *>(h->makeDevice(QStringLiteral("plinket")));
        ASSERT_NE(device, nullptr);
        HidDeviceInfo info = device->info();
        info.systemHandle += QString::number(i);
        info.serialNumber = QStringLiteral("twin-%1").arg(i);
        device->setInfo(info);
        device->version = 123;
        device->beta = 2;
        device->versionPid = 0x600B;
        h->plug(device);
        h->settle(2000);
        twins[i] = device;
    }
    const QByteArray firstFlash = twins[0]->flash(kImageBase, image.size());
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_Plinket, 1));
    const std::shared_ptr<GamepadDevice> shown = h->hub.deviceHub()->connectedGamepadDevice;
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->deviceInfo().serialNumber, QStringLiteral("twin-1")) << "the second twin's card is not shown";
    twins[0]->clearRecorded();
    QObject listener;
    QList<bool> ends;
    QPointer<LegacyReceiverUpdatePage> page = openUpdatePage(listener, ends);
    ASSERT_NE(page, nullptr);
    page->updateBtn->clickHandle();
    ASSERT_TRUE(h->settleUntil([&] { return !twins[1]->bootCommands().isEmpty() || !ends.isEmpty(); }));
    page->refreshUI();
    ASSERT_TRUE(h->settleUntil([&] { return !ends.isEmpty(); }));
    h->settle(20000);
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_EQ(twins[1]->flash(kImageBase, image.size()), image);
    EXPECT_EQ(twins[0]->flash(kImageBase, image.size()), firstFlash);
    EXPECT_TRUE(twins[0]->bootCommands().isEmpty()) << "the twin beside was put into its bootloader or written";
    EXPECT_EQ(twins[0]->stateChangingRequests(), 0);
    if (page)
        page->dismiss();
    h->settle(2000);
    for (EmulatedPlinket *d : twins)
        if (d->isPlugged())
            h->unplug(d);
    h->settle();
}

// An update page switches its device's live key reports off before a file
// is chosen: the switch goes to the device the page serves, in its turn
// behind a request of that device out, whichever device the hub addresses
// by the time the turn comes (another card taken meanwhile). The device
// beside receives nothing.
TEST_F(UpdateBesideOtherDevices, TheKeyReportSwitchGoesToThePagesDeviceInItsTurn)
{
    struct Row {
        const char *name;
        const char *served;
        DeviceType servedKind;
        const char *beside;
        DeviceType besideKind;
        bool controller;
        // The device beside is plugged while the page is open (else
        // before), and the hub's own steps decide what it addresses.
        bool pluggedUnderPage;
    };
    const Row rows[] = {
        {"a Lunden beside a Gassin", "lunden", DeviceType::Lunden, "sgassin", DeviceType::S_Gassin, true, false},
        {"an SNorrow beside a Pavlin", "norrow-keyboard", DeviceType::S_NorrowKeyBoard, "pavlin-keyboard",
         DeviceType::PavlinKeyBoard, false, false},
        {"a Pavlin beside an SNorrow", "pavlin-keyboard", DeviceType::PavlinKeyBoard, "norrow-keyboard",
         DeviceType::S_NorrowKeyBoard, false, false},
        {"a Lunden, a Gassin plugged under its page", "lunden", DeviceType::Lunden, "sgassin", DeviceType::S_Gassin,
         true, true},
        {"an SNorrow, a Pavlin plugged under its page", "norrow-keyboard", DeviceType::S_NorrowKeyBoard,
         "pavlin-keyboard", DeviceType::PavlinKeyBoard, false, true},
        {"a Pavlin, an SNorrow plugged under its page", "pavlin-keyboard", DeviceType::PavlinKeyBoard,
         "norrow-keyboard", DeviceType::S_NorrowKeyBoard, false, true},
    };
    const auto switches = [](const EmulatedDevice *d, bool controller) {
        int n = 0;
        if (controller) {
            for (const WrittenHeader &w : controllerWrites(d))
                n += w.cmd == 7 && w.params == 0 ? 1 : 0;
        } else {
            for (const QByteArray &r : d->outputReports())
                n += r.startsWith(QByteArray::fromHex("81040800")) ? 1 : 0;
        }
        return n;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EmulatedDevice *served = h->makeDevice(QString::fromLatin1(row.served));
        EmulatedDevice *beside = h->makeDevice(QString::fromLatin1(row.beside));
        h->plug(served);
        h->settle(2000);
        if (!row.pluggedUnderPage) {
            h->plug(beside);
            h->settle(2000);
        }
        QPointer<LegacyReceiverUpdatePage> page =
            qobject_cast<LegacyReceiverUpdatePage *>(h->openFirmwarePage(row.servedKind));
        ASSERT_NE(page, nullptr);
        h->settle(2000);
        if (row.pluggedUnderPage) {
            h->plug(beside);
            h->settle(2000);
        }
        DeviceHub *hub = h->hub.deviceHub();
        const AllDeviceModel own = page->currentGDevice;
        ASSERT_EQ(own.device, row.servedKind);
        std::optional<AllDeviceModel> other;
        for (const AllDeviceModel &m : std::as_const(KDeviceManager::shared().devices))
            if (m.device == row.besideKind)
                other = m;
        ASSERT_TRUE(other);
        // A request of the served device out on its line.
        QObject write;
        std::shared_ptr<ControllerWriteLine> controllerLine;
        std::shared_ptr<DeviceLine> line;
        std::optional<DeviceLine::Turn> out;
        if (row.controller) {
            controllerLine = ControllerWriteSession::shared().lineOf(
                hub->entryObjectAs<GamepadDevice>(own.connectedLundenDevice.data()));
            controllerLine->hold(&write, [] {});
        } else {
            line = hub->line(DeviceHub::entryDeviceId(own));
            out = line->ask(DataManagerFamily::Controller, [](DeviceLine::Turn) {});
        }
        served->clearRecorded();
        beside->clearRecorded();
        page->fileChooser = [](QWidget *, std::function<void(const QString &)>) {};
        page->chooseLocalFirmware();
        // Another card's device taken while the switch waits.
        if (!row.pluggedUnderPage) {
            hub->connectedGamepadDevice = hub->entryObjectAs<GamepadDevice>(other->connectedLundenDevice.data());
            if (const auto keyboard = hub->entryObjectAs<PavlinKBDevice>(other->connectedPavlinDevice.data()))
                hub->connectedPavlinKBDevice = keyboard;
            KDeviceManager::shared().setConnectedDevice(row.besideKind);
        }
        h->settle(100);
        EXPECT_EQ(switches(served, row.controller), 0) << "written while another request of the device was out";
        if (controllerLine)
            controllerLine->letGo(&write);
        if (line)
            line->end(*out);
        h->settle(5000);
        EXPECT_EQ(switches(served, row.controller), 1);
        EXPECT_TRUE(beside->outputReports().isEmpty())
            << "the device beside was sent " << beside->outputReports().size() << " reports";
        KDeviceManager::shared().setConnectedDevice(row.servedKind);
        page->dismiss();
        h->settle(2000);
        h->unplug(served);
        h->unplug(beside);
        h->settle(2000);
    }
}

} // namespace
