#include "BrindleHubFixture.h"

#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"


// The refusal table: each packet the device refuses is answered with the
// refused status (or, with another prefix, not at all) and changes nothing.
TEST_F(BrindleHubTest, EmulatorRefusesWhatTheDeviceWouldAndChangesNothing)
{
    QList<Refusal> rows = blockRefusals();
    rows.append({"another kind's prefix", QByteArray::fromHex("8104"), refusalPacket(0xC3, 0, QByteArray(12, '\0')),
                 false});
    expectRefusals(rows, [this] { plug(DeviceType::S_Brindle); });
}

// What it answers: the product id in 4 bytes, the 44-byte information.
TEST_F(BrindleHubTest, EmulatorAnswersProductIdAndInformation)
{
    plug(DeviceType::S_BrindleReceiverBoot);
    QList<QByteArray> replies;
    rig->hub->registerDataManager(DataManagerFamily::Brindle, [&replies](const QByteArray &r) { replies << r; });
    const auto &dev = rig->hub->connectedGamepadDevice;
    ASSERT_TRUE(dev->writeRawReport(device->prefix() + QByteArray(1, 0x08)));
    ASSERT_TRUE(dev->writeRawReport(device->prefix() + refusalPacket(0xC0, 0, {})));
    scheduler.runUntilIdle();
    ASSERT_EQ(replies.size(), 2);
    const auto pid = GamepadHeader::fromBytes(replies.at(0).mid(2, 16));
    ASSERT_TRUE(pid);
    EXPECT_EQ(pid->cmd, BrindleFirmwareUpdate::okStatus);
    EXPECT_EQ(pid->cmdParams, 8);
    EXPECT_EQ(pid->len, 4);
    EXPECT_EQ(replies.at(0).mid(18, 4), hexBytes("6C 20 00 00"));
    EXPECT_EQ(replies.at(1).mid(18, 8), hexBytes("6C 20 00 00 66 00 03 00"));
    const auto info = GamepadHeader::fromBytes(replies.at(1).mid(2, 16));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->len, 44);
}
