// What the emulated Wendle adapter refuses, changing nothing.

#include "WendleTestHub.h"
#include "support/TestSupport.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

#include <gtest/gtest.h>

namespace {

// Builds a well-formed packet unless told otherwise: the CRC is computed from the data, and a
// non-empty data sets the length, so len counts only for packets without data. A row can thus
// spoil just the field it names.
QByteArray wendlePacket(quint16 cmd, quint32 totalLen, quint32 offset, const QByteArray &data = {}, quint16 len = 0,
                        std::optional<quint16> crc = std::nullopt)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = data.isEmpty() ? len : quint16(data.size());
    h.crc16 = crc.value_or(data.isEmpty() ? 0 : GlobalTool::crc16Modbus(data));
    h.totalLen = totalLen;
    h.offset = offset;
    return (QByteArray(1, 0x05) + h.toBytes() + data).leftJustified(64, '\0');
}

class WendleRefusalTest : public VirtualTimeTest
{
};

TEST_F(WendleRefusalTest, AdapterRefusesAndChangesNothing)
{
    constexpr quint32 B = EmulatedWendle::base;
    const QByteArray data(20, '\x5A');
    struct Row {
        const char *name;
        QByteArray packet;
        quint16 answered;
    };
    // The read past the save starts 10 bytes before its end and asks for 46. The write onto bytes
    // not erased is valid in itself and fails because a freshly plugged adapter has no erased
    // bytes.
    const QList<Row> rows{
        {"read of 47 bytes", wendlePacket(5, 32768, B, {}, 47), 5},
        {"read past the save", wendlePacket(5, 32768, B + 32768 - 10, {}, 46), 5},
        {"read with another total", wendlePacket(5, 4096, B, {}, 46), 5},
        {"erase not at the base", wendlePacket(4, 32768, B + 4096), 4},
        {"erase of another total", wendlePacket(4, 4096, B), 4},
        {"write with a wrong CRC", wendlePacket(2, 32768, B, data, 0, 0x1234), 2},
        {"write before the address", wendlePacket(2, 32768, B - 2, data), 2},
        {"write onto bytes not erased", wendlePacket(2, 32768, B, data), 2},
        {"block CRC not at a block", wendlePacket(0xC3, 32768, B + 100), 0xC3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new backend, hub and adapter for each row keep one refusal from affecting the next.
        EmulatedHidBackend backend(&scheduler);
        TestHub hub(&backend, &scheduler);
        backend.start();
        auto adapter = plugWendle(backend, hub, scheduler);
        const QByteArray before = adapter->save();
        QList<QByteArray> replies;
        // Connected after plugging, so replies to the plug-in traffic are not counted.
        QObject::connect(&backend, &HidBackend::inputReport, [&](qint32, const QByteArray &r) {
            if (r.startsWith(QByteArray::fromHex("0005")))
                replies.append(r);
        });
        backend.writeOutputReport(adapter->info().id, row.packet);
        scheduler.runUntilIdle(1000);
        ASSERT_EQ(replies.size(), 1);
        // Skips the lead bytes 00 05 to reach the header.
        const auto h = GamepadHeader::fromBytes(QByteArrayView(replies.last()).sliced(2, 16));
        EXPECT_EQ(h->cmd, 1);
        EXPECT_EQ(h->cmdParams, quint16(0x8000 | row.answered));
        EXPECT_EQ(adapter->save(), before);
        // KDeviceManager is shared between rows, so the connection is undone before the next
        // adapter is plugged.
        hub->connectedGamepadDevice.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
    }
}

} // namespace
