// The receiver image writer in the form other receiver pages use: the page
// has asked the bootloader itself and computed the check, the write packets
// carry another total length and the receiver is not restarted.

#include "UpdateTestHelpers.h"
#include "support/TestSupport.h"

#include "update/BlockFirmwareEngine.h"
#include "update/ControllerReceiverUpdate.h"

#include "device/GlobalTool.h"
#include "support/TestHub.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include <gtest/gtest.h>

namespace {

class ControllerReceiverUpdateTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        backend->start();
        auto made = DeviceEmulators::make(QStringLiteral("lunden-receiver-boot"));
        device.reset(qobject_cast<EmulatedLundenBootloader *>(made.release()));
        ASSERT_TRUE(device);
        backend->setMatchingList({{device->info().vendorId, device->info().productId}});
        backend->plug(device.get());
        scheduler.runUntilIdle(10000);
        KDeviceManager::shared().setConnectedDevice(DeviceType::LundenReceiverBoot);
        hub->connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        writer = std::make_unique<ControllerReceiverUpdate>(hub.get());
        QObject::connect(writer.get(), &ControllerReceiverUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        device->firmware().packets.clear();
    }
    void TearDown() override
    {
        writer.reset();
        hub->connectedGamepadDevice.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        hub.reset();
        device.reset();
        backend.reset();
        VirtualTimeTest::TearDown();
    }
    ControllerReceiverUpdate::Options pageForm(const QByteArray &image, quint32 eraseUnit)
    {
        ControllerReceiverUpdate::Options o;
        o.writeTotalLength = 0;
        o.bootHeader = BootHeader{0, 0, 0, eraseUnit};
        o.checksum = CheckSumData{quint32(GlobalTool::littleEndianWordSum(image)), quint32(image.size())};
        o.restartAfterClose = false;
        return o;
    }
    void run(const QByteArray &image)
    {
        FIRMWARE_HEADER_T h;
        h.desLen = quint32(image.size());
        writer->start({FirmwareModel{h, image}});
        for (int s = 0; s < 120 && ends.isEmpty(); ++s)
            scheduler.advance(1000);
        scheduler.advance(10000);
    }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedLundenBootloader> device;
    std::unique_ptr<ControllerReceiverUpdate> writer;
    QList<std::pair<bool, QString>> ends;
};

TEST_F(ControllerReceiverUpdateTest, APageThatAskedTheBootloaderItselfGetsOnlyTheEraseWritesAndClose)
{
    const QByteArray image = patternBytes(100, 3);
    writer->setOptions(pageForm(image, 0x800));
    run(image);
    ASSERT_EQ(ends, (QList<std::pair<bool, QString>>{{true, BlockFirmwareEngine::successText()}}));
    const LundenBootResponder &f = device->firmware();
    EXPECT_EQ(f.commands(), (QList<quint16>{4, 3, 3, 3, 0xC2, 0xC3}));
    EXPECT_EQ(f.read(0, image.size()), image);
    QList<quint32> offsets;
    for (const auto &p : f.packets) {
        if (p.header.cmd == 3) {
            offsets.append(p.header.offset);
            EXPECT_EQ(p.header.totalLen, 0u);
            EXPECT_EQ(p.header.crc16, GlobalTool::crc16Modbus(p.payload));
        }
        if (p.header.cmd == 0xC3)
            EXPECT_EQ(p.header.crc16, 0);
        if (p.header.cmd == 4)
            EXPECT_EQ(p.header.totalLen, 0x800u);
    }
    EXPECT_EQ(offsets, (QList<quint32>{0, 46, 92}));
    EXPECT_EQ(f.restarts, 0);
}

TEST_F(ControllerReceiverUpdateTest, AnEraseUnitOfZeroOrARefusedCheckEndsInOneFailure)
{
    const QByteArray image = patternBytes(100, 3);
    writer->setOptions(pageForm(image, 0));
    run(image);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_TRUE(device->firmware().packets.isEmpty());

    ends.clear();
    auto wrong = pageForm(image, 0x800);
    wrong.checksum->checksum ^= 1;
    writer->setOptions(wrong);
    run(image);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_FALSE(device->firmware().checksumAccepted);
}

} // namespace
