// The Harnel family's firmware pages over the real hub: each holds the
// update flag for its whole run (a device re-enumerating as 0x3208 or
// 0x310A meanwhile only becomes the hub's controller and adds no card), ends
// once with its result, takes its cover away and refuses a second start.

#include "models/harnel/HarnelBlueToothManager.h"
#include "models/harnel/HarnelBlueToothVC.h"
#include "models/harnel/YorrenVC.h"
#include "models/harnel/emulator/HarnelEmulators.h"

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"
#include "update/UpdateTestHelpers.h"

#include "update/BlockFirmwareEngine.h"

#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedHubDevices.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct PageCase {
    const char *name;
    const char *emulator;
    DeviceType kind;
    quint16 pid;
    std::function<LegacyReceiverUpdatePage *()> page;
    // Whether the device holds both images.
    std::function<bool(EmulatedDevice *, const QByteArray &, const QByteArray &)> holds;
};

QList<PageCase> pageCases()
{
    return {
        {"HarnelBlueToothVC", "harnel-blue", DeviceType::HarnelBlue, 0x301A, [] { return new HarnelBlueToothVC; },
         [](EmulatedDevice *d, const QByteArray &a, const QByteArray &b) {
             auto *m = static_cast<EmulatedReceiver *>(d);
             return m->flashAt(0x08004000, int(a.size())) == a && m->flashAt(0x88004000, int(b.size())) == b;
         }},
        {"YorrenVC", "yorren", DeviceType::CorvatWireless, 0x301B, [] { return new YorrenVC; },
         [](EmulatedDevice *d, const QByteArray &a, const QByteArray &b) {
             return static_cast<EmulatedLundenBootloader *>(d)->firmware().acceptedImages
                    == QList<QByteArray>{a, b};
         }},
    };
}

int entriesOf(DeviceType kind)
{
    int n = 0;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        n += e.device == kind;
    return n;
}

} // namespace

class HarnelPagesTest : public VirtualTimeTest
{
};

// One page over the hub with its device plugged and a two-image file on
// disk for it.
struct PageRun {
    PageRun(VirtualScheduler &scheduler, const PageCase &c)
        : rig((KDeviceManager::shared().setDevices({}), KSaveKeyData::shared().isUpdateStatus = false, scheduler),
              QString::fromLatin1(c.emulator), c.kind)
    {
        HarnelBlueToothManager::shared().setHub(rig.hub.get());
        rig.hub->registerDataManager(DataManagerFamily::HarnelBlue,
                                     [](const QByteArray &r) { HarnelBlueToothManager::shared().handleInputReport(r); });
        path = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(segmentBytes(first, 0x0105, c.pid) + segmentBytes(second, 0x0106, c.pid));
        f.close();
        page.reset(c.page());
        page->currentGDevice.device = c.kind;
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    ~PageRun()
    {
        page.reset();
        rig.hub->unregisterDataManager(DataManagerFamily::HarnelBlue);
        HarnelBlueToothManager::shared().setHub(nullptr);
    }
    void plug(EmulatedDevice *d)
    {
        auto list = rig.backend->matchingList();
        list.append({d->info().vendorId, d->info().productId});
        rig.backend->setMatchingList(list);
        rig.backend->plug(d);
    }

    EmulatedControllerHub<EmulatedDevice> rig;
    QTemporaryDir dir;
    QString path;
    const QByteArray first = patternBytes(3000, 41);
    const QByteArray second = patternBytes(900, 42);
    std::unique_ptr<LegacyReceiverUpdatePage> page;
    QList<std::pair<bool, QString>> ends;
};

// A page's run with the device's images: the flag is held throughout, a
// second start is refused, the cover goes at the end, the device holds both
// images and the flag is cleared.
TEST_F(HarnelPagesTest, TheUpdateFlagIsHeldForTheWholeRun)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        PageRun run(scheduler, c);
        bool flagThroughout = true;
        run.rig.device->setLatency(5);
        // Until the page has ended (the module's restart follows later).
        run.rig.device->onOutput = [&](const QByteArray &) {
            if (run.ends.isEmpty())
                flagThroughout &= KSaveKeyData::shared().isUpdateStatus;
        };
        ASSERT_TRUE(run.page->startUpdateFromFile(run.path));
        EXPECT_FALSE(run.page->startUpdateFromFile(run.path));
        scheduler.advance(LegacyReceiverUpdatePage::busyDelayMs + 200);
        EXPECT_TRUE(run.page->busyCover());
        scheduler.advance(300000);
        scheduler.runUntilIdle();
        run.rig.device->onOutput = nullptr;
        ASSERT_EQ(run.ends.size(), 1);
        EXPECT_TRUE(run.ends.first().first) << run.ends.first().second.toStdString();
        EXPECT_EQ(run.ends.first().second, BlockFirmwareEngine::successText());
        EXPECT_TRUE(flagThroughout);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(run.page->busyCover());
        EXPECT_TRUE(c.holds(run.rig.device.get(), run.first, run.second));
    }
}

// Devices re-enumerating during a run, as the bootloader (0x3208) and as
// the Yorren (0x310A), only become the hub's controller: no card is added.
// Once the run has ended (here failed: the hub addresses another device
// now), one arriving in its bootloader is a card again.
TEST_F(HarnelPagesTest, DevicesReEnumeratingDuringARunAddNoCard)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        PageRun run(scheduler, c);
        ASSERT_TRUE(run.page->startUpdateFromFile(run.path));
        EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
        const int before = KDeviceManager::shared().devices.size();
        std::vector<std::unique_ptr<EmulatedDevice>> arrivals;
        arrivals.push_back(DeviceEmulators::make(QStringLiteral("harnel-boot")));
        arrivals.push_back(DeviceEmulators::make(QStringLiteral("yorren-receiver")));
        for (const auto &d : arrivals) {
            const auto controller = run.rig.hub->connectedGamepadDevice;
            run.plug(d.get());
            scheduler.advance(20);
            EXPECT_NE(run.rig.hub->connectedGamepadDevice, controller);
            EXPECT_EQ(run.rig.hub->connectedGamepadDevice->deviceInfo().productId, d->info().productId);
        }
        EXPECT_EQ(KDeviceManager::shared().devices.size(), before);
        EXPECT_EQ(entriesOf(DeviceType::CorvatWirelessBoot), 0);
        EXPECT_EQ(entriesOf(DeviceType::CorvatWirelessReceiver), 0);

        scheduler.advance(300000);
        scheduler.runUntilIdle();
        ASSERT_EQ(run.ends.size(), 1);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        auto late = DeviceEmulators::make(QStringLiteral("harnel-boot"));
        run.plug(late.get());
        scheduler.runUntilIdle();
        EXPECT_EQ(entriesOf(DeviceType::CorvatWirelessBoot), 1);
        for (const auto &d : arrivals)
            run.rig.backend->unplug(d.get());
        run.rig.backend->unplug(late.get());
        scheduler.runUntilIdle();
    }
}

// A failure is shown and ends the run once; the flag is cleared.
TEST_F(HarnelPagesTest, AFailedRunEndsOnceWithItsReason)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        PageRun run(scheduler, c);
        run.rig.device->setSilent(true);
        ASSERT_TRUE(run.page->startUpdateFromFile(run.path));
        scheduler.advance(300000);
        scheduler.runUntilIdle();
        ASSERT_EQ(run.ends.size(), 1);
        EXPECT_FALSE(run.ends.first().first);
        EXPECT_FALSE(run.ends.first().second.isEmpty());
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(run.page->busyCover());
    }
}

// The version line: the Bluetooth module answers 00 21 01 00, the Yorren's
// bootloader the version read from its flash.
TEST_F(HarnelPagesTest, TheVersionLineShowsTheDevicesAnswer)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        PageRun run(scheduler, c);
        run.page->installHandlers();
        run.page->refreshCurrentDevice();
        scheduler.advance(3000);
        EXPECT_TRUE(run.page->detailLb->text().contains(QStringLiteral("V1.23"))) << run.page->detailLb->text().toStdString();
    }
}
