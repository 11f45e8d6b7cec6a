#include "BrindleHubFixture.h"

#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

namespace {

QByteArray emulatorPacket(quint16 cmd, quint32 offset, const QByteArray &payload, std::optional<quint16> len = {},
                          std::optional<quint16> crc = {})
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = len.value_or(quint16(payload.size()));
    h.crc16 = crc.value_or(payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(payload));
    h.offset = offset;
    return h.toBytes() + payload;
}

QByteArray crcQuery(quint32 offset, quint32 length)
{
    ByteWriter w;
    w.u32(offset);
    w.u32(length);
    w.u32(0);
    return w.result();
}

} // namespace

// The refusal table: each packet the device refuses is answered with the
// refused status (or, with another prefix, not at all) and changes nothing.
TEST_F(BrindleHubTest, EmulatorRefusesWhatTheDeviceWouldAndChangesNothing)
{
    struct Case {
        const char *name;
        QByteArray prefixOverride; // empty: the kind's
        QByteArray packet;
        bool answered;
    };
    const QByteArray data(46, '\x5A');
    const Case cases[] = {
        {"unknown command", {}, emulatorPacket(0x77, 0, {}), true},
        {"another kind's prefix", QByteArray::fromHex("8104"), emulatorPacket(0xC3, 0, crcQuery(0, 4096)), false},
        {"product id at an offset", {}, emulatorPacket(8, 4, {}), true},
        {"information at an offset", {}, emulatorPacket(0xC0, 4, {}), true},
        {"CRC query of a wrong checksum", {}, emulatorPacket(0xC3, 0, crcQuery(0, 4096), {}, 0x1234), true},
        {"CRC query past the flash", {}, emulatorPacket(0xC3, 0, crcQuery(255 * 1024, 8192)), true},
        {"CRC query of 11 bytes", {}, emulatorPacket(0xC3, 0, crcQuery(0, 4096).left(11)), true},
        {"erase off a block start", {}, emulatorPacket(4, 100, {}), true},
        {"erase past the flash", {}, emulatorPacket(4, 256 * 1024, {}), true},
        {"write of a wrong checksum", {}, emulatorPacket(3, 0, data, {}, 0x0001), true},
        {"write past the flash", {}, emulatorPacket(3, 256 * 1024 - 10, data), true},
        {"write onto unerased flash", {}, emulatorPacket(3, 0, data), true},
        {"length the report does not hold", {}, emulatorPacket(3, 0, data, 60), true},
        {"save of two bytes", {}, emulatorPacket(0xC4, 0, QByteArray(2, '\x01')), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plug(DeviceType::S_Brindle);
        device->setFlash(QByteArray(8, '\x00')); // bytes 0-7 written
        const QByteArray before = device->flash();
        QList<QByteArray> replies;
        rig->hub->registerDataManager(DataManagerFamily::Brindle, [&replies](const QByteArray &r) { replies << r; });
        const QByteArray prefix = c.prefixOverride.isEmpty() ? device->prefix() : c.prefixOverride;
        ASSERT_TRUE(rig->hub->connectedGamepadDevice->writeRawReport(prefix + c.packet));
        scheduler.runUntilIdle();
        EXPECT_EQ(device->flash(), before);
        EXPECT_FALSE(device->savedVersion());
        ASSERT_EQ(replies.size(), c.answered ? 1 : 0);
        if (c.answered) {
            const auto h = GamepadHeader::fromBytes(replies.first().mid(2, 16));
            ASSERT_TRUE(h);
            EXPECT_EQ(h->cmd, EmulatedBlockBootloader::refusedStatus);
        }
    }
}

// What it answers: the product id in 4 bytes, the 44-byte information.
TEST_F(BrindleHubTest, EmulatorAnswersProductIdAndInformation)
{
    plug(DeviceType::S_BrindleReceiverBoot);
    QList<QByteArray> replies;
    rig->hub->registerDataManager(DataManagerFamily::Brindle, [&replies](const QByteArray &r) { replies << r; });
    const auto &dev = rig->hub->connectedGamepadDevice;
    ASSERT_TRUE(dev->writeRawReport(device->prefix() + QByteArray(1, 0x08)));
    ASSERT_TRUE(dev->writeRawReport(device->prefix() + emulatorPacket(0xC0, 0, {})));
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
