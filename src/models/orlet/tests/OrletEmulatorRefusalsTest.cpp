// What the emulated Orlet controller and joystick refuse, changing nothing.

#include "OrletTestFixture.h"

#include "models/orlet/OrletRecords.h"
#include "models/orlet/emulator/EmulatedOrlet.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "emulator/DeviceEmulators.h"

#include <gtest/gtest.h>

namespace {

// Builds a 64-byte output report: 0x05, the header, the data, then zero padding. The CRC is worked
// out from the data (0 when there is none) unless the caller passes one, which is how a row sends
// a checksum that does not match its bytes.
QByteArray orletPacket(quint16 cmd, quint32 totalLen, quint32 offset, const QByteArray &data = {},
                       std::optional<quint16> crc = std::nullopt)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = quint16(data.size());
    h.crc16 = crc.value_or(data.isEmpty() ? 0 : GlobalTool::crc16Modbus(data));
    h.totalLen = totalLen;
    h.offset = offset;
    return (QByteArray(1, 0x05) + h.toBytes() + data).leftJustified(64, '\0');
}

class OrletRefusalTest : public OrletHubTest
{
};

TEST_F(OrletRefusalTest, ControllerRefusesAndChangesNothing)
{
    constexpr quint32 A = EmulatedOrlet::appBase;
    const QByteArray data(20, '\x5A');
    struct Row {
        const char *name;
        bool openFirst;
        QByteArray packet;
    };
    // Only the first row leaves the update closed, so the others are refused for their own reason.
    // Starting 4 bytes before the end of the flash, 20 bytes run 16 past it. The last row is a
    // well-formed packet, refused only because its target already holds data.
    const QList<Row> rows{
        {"write before the update is open", false, orletPacket(3, 20, A, data)},
        {"unknown command", true, orletPacket(0x77, 0, A)},
        {"write with a wrong CRC", true, orletPacket(3, 20, A, data, 0x1234)},
        {"write past the flash", true, orletPacket(3, 20, A + EmulatedOrlet::appSize - 4, data)},
        {"write longer than 46 bytes", true, orletPacket(3, 47, A, QByteArray(47, '\x01'))},
        {"erase outside the flash", true, orletPacket(4, 4096, 0x10)},
        {"write onto bytes not erased", true, orletPacket(3, 20, A, data)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EmulatedOrlet device(DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet")), false);
        QList<QByteArray> replies;
        QObject::connect(backend.get(), &HidBackend::inputReport, [&](qint32, const QByteArray &r) {
            if (r.startsWith(QByteArray::fromHex("0005")))
                replies.append(r);
        });
        plug(&device, DeviceType::S_Orlet);
        // Flash written earlier: not erased, other bytes.
        device.firmware().setContent(A, QByteArray(64, '\x11'));
        const QByteArray before = device.firmware().read(A, 4096);
        if (row.openFirst)
            backend->writeOutputReport(device.info().id, QByteArray::fromHex("810050").leftJustified(64, '\0'));
        // What opening the update brought in is dropped, so an answer to that request cannot stand
        // in for the answer to the row's packet.
        replies.clear();
        backend->writeOutputReport(device.info().id, row.packet);
        scheduler.runUntilIdle(1000);
        ASSERT_FALSE(replies.isEmpty());
        // The 16 header bytes follow the 00 05 prefix matched above; the refusal comes back in the
        // command field.
        const auto h = GamepadHeader::fromBytes(QByteArrayView(replies.last()).sliced(2, 16));
        EXPECT_EQ(h->cmd, LundenBootResponder::refusedStatus);
        EXPECT_EQ(device.firmware().read(A, 4096), before);
        EXPECT_FALSE(device.recordVersion());
        backend->unplug(&device);
        // The lambda refers to this row's list of replies, so it must be gone before the next row.
        // This form removes each receiver of the signal, not the lambda alone.
        QObject::disconnect(backend.get(), &HidBackend::inputReport, nullptr, nullptr);
    }
}

TEST_F(OrletRefusalTest, JoystickIgnoresPacketsOutOfOrderOrMalformed)
{
    HidDeviceInfo info = DeviceEmulators::makerDevice(0x3021, QStringLiteral("Kestrune Orlet Joystick"));
    info.reportSize = 20;
    FIRMWARE_HEADER_T h;
    // A segment of 40 bytes: 32 + 9 overruns it by one, while 32 + 8 fills it exactly, so in the
    // identity row nothing but the check itself is left to refuse.
    h.desLen = 40;
    const QByteArray header = h.toBytes();
    struct Row {
        const char *name;
        QList<QByteArray> packets;
    };
    const QList<Row> rows{
        {"data before the headers", {Orlet::joyData(QByteArray(8, 'x'))}},
        {"second header before the first", {Orlet::joySecondHeader(header)}},
        {"second header naming another segment",
         {Orlet::joyFirstHeader(header), Orlet::joySecondHeader(FIRMWARE_HEADER_T{}.toBytes())}},
        {"data past the segment",
         {Orlet::joyFirstHeader(header), Orlet::joySecondHeader(header), Orlet::joyData(QByteArray(32, 'x')),
          Orlet::joyData(QByteArray(9, 'x'))}},
        {"check with a wrong identity",
         {Orlet::joyFirstHeader(header), Orlet::joySecondHeader(header), Orlet::joyData(QByteArray(32, 'x')),
          Orlet::joyData(QByteArray(8, 'x')), Orlet::joyCheck(QByteArray(12, '\0'))}},
        {"unknown packet", {QByteArray::fromHex("4400160100000000")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Plugged as a boot loader, the joystick takes headers without an enter-update request
        // first.
        EmulatedOrletJoystick joystick(info, true);
        plug(&joystick, DeviceType::S_OrletJoyStickBoot);
        for (const QByteArray &p : row.packets)
            backend->writeOutputReport(joystick.info().id, p.leftJustified(64, '\0'));
        scheduler.runUntilIdle(1000);
        // Exactly one: the packets leading up to the bad one must have been accepted, or the count
        // would be higher.
        EXPECT_EQ(joystick.ignoredPackets(), 1);
        EXPECT_TRUE(joystick.image().isEmpty());
        backend->unplug(&joystick);
    }
}

} // namespace
