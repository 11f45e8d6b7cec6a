#pragma once

#include "emulator/EmulatedConfigController.h"
#include "emulator/EmulatedHidBackend.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "platform/Scheduler.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// One emulated device on a backend of its own: raw output reports in, its
// input reports out, on virtual time.
class RawEmulatorLink
{
public:
    RawEmulatorLink(VirtualScheduler &scheduler, EmulatedDevice *device)
        : m_scheduler(scheduler), m_backend(&scheduler), m_device(device)
    {
        m_backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        QObject::connect(&m_backend, &HidBackend::deviceArrived, [this](const HidDeviceInfo &i) { m_id = i.id; });
        QObject::connect(&m_backend, &HidBackend::inputReport,
                         [this](qint32, const QByteArray &r) { m_replies.append(r); });
        m_backend.plug(device);
        m_backend.start();
        m_scheduler.runUntilIdle();
    }
    ~RawEmulatorLink() { m_backend.unplug(m_device); }

    // The device's answers to `report`.
    QList<QByteArray> send(const QByteArray &report)
    {
        m_replies.clear();
        m_backend.writeOutputReport(m_id, report);
        m_scheduler.runUntilIdle();
        return m_replies;
    }

private:
    VirtualScheduler &m_scheduler;
    EmulatedHidBackend m_backend;
    EmulatedDevice *m_device;
    qint32 m_id = 0;
    QList<QByteArray> m_replies;
};

// Configuration requests as a controller takes them: 81 04, the header,
// the payload, zeros to 64 bytes. A read's CRC covers its header (CRC
// field 0); a write's covers its piece.
namespace ConfigRequests {

inline QByteArray request(quint16 cmd, quint16 params, quint16 len, quint16 crc, quint32 total, quint32 offset,
                          const QByteArray &payload = {})
{
    GamepadHeader h;
    h.cmd = cmd;
    h.cmdParams = params;
    h.len = len;
    h.crc16 = crc;
    h.totalLen = total;
    h.offset = offset;
    return (QByteArray::fromHex("8104") + h.toBytes() + payload).leftJustified(64, '\0');
}

inline QByteArray read(quint16 len, quint32 total, quint32 offset, bool goodCrc = true)
{
    GamepadHeader h;
    h.cmd = 2;
    h.len = len;
    h.totalLen = total;
    h.offset = offset;
    const quint16 crc = GlobalTool::crc16Modbus(h.toBytes());
    return request(2, 0, len, goodCrc ? crc : quint16(crc ^ 1), total, offset);
}

inline QByteArray write(const QByteArray &piece, quint32 total, quint32 offset, bool goodCrc = true)
{
    const quint16 crc = GlobalTool::crc16Modbus(piece);
    return request(1, 0, quint16(piece.size()), goodCrc ? crc : quint16(crc ^ 1), total, offset, piece);
}

} // namespace ConfigRequests

// One request a strict controller refuses.
struct Refusal {
    const char *what;
    QByteArray report;
};

// The refusals every controller of the configuration protocol shares, for
// a block of `blockSize` bytes (`otherTotal`: a total the device does not
// take). The macro write lands on region 0 of slot 0, which the check
// fills with unerased bytes first.
inline QList<Refusal> configRefusals(int blockSize, quint32 otherTotal)
{
    using namespace ConfigRequests;
    const QByteArray piece(20, '\x5A');
    return {
        {"an unknown command", request(0x0777, 0, 0, 0, 0, 0)},
        {"a write naming another total", write(piece, otherTotal, 100)},
        {"a write naming a total past the block", write(piece, quint32(blockSize) + 100, 100)},
        {"a write past the block", write(piece, quint32(blockSize), quint32(blockSize) - 10)},
        {"a write with a wrong CRC", write(piece, quint32(blockSize), 100, false)},
        {"a read past the block", read(20, quint32(blockSize), quint32(blockSize) - 10)},
        {"a read with a wrong header CRC", read(20, quint32(blockSize), 0, false)},
        {"a macro write onto unerased bytes", request(0x0103, 0, 32, 0, 32, 0, QByteArray(32, '\x11'))},
        {"a macro erase of part of a region", request(0x0104, 0, 0x800, 0, 0x800, 0)},
    };
}

// Sends each refusal to `device` and checks that it is answered once with
// the error status (response 5 naming the command) and that the block, the
// staged writes and the macro regions are as they were.
inline void expectConfigRefusals(VirtualScheduler &scheduler, EmulatedConfigController *device,
                                 const QList<Refusal> &refusals)
{
    RawEmulatorLink link(scheduler, device);
    device->setMacroRegion(0, 0, QByteArray(0x1000, '\0'));
    const auto state = [device] {
        QByteArray s = device->block() + device->staged();
        for (int slot = 0; slot < 3; ++slot)
            for (int region = 0; region < 4; ++region)
                s += device->macroRegion(slot, region);
        return s;
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        const QByteArray before = state();
        const int saves = device->saveCount();
        const QList<QByteArray> answers = link.send(r.report);
        ASSERT_EQ(answers.size(), 1);
        const auto h = GamepadHeader::fromBytes(answers.first().mid(2, GamepadHeader::size));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->cmd, 5) << "the error status";
        EXPECT_EQ(h->cmdParams, quint16(quint8(r.report.at(2)) | quint8(r.report.at(3)) << 8));
        EXPECT_EQ(state(), before) << "a refused request changes nothing";
        EXPECT_EQ(device->saveCount(), saves);
    }
}

// Packets as a bootloader takes them: 81 <kind>, the header, the payload,
// zeros to 64 bytes. The CRC field is the payload's (0 without one) unless
// given; the length field the payload's size unless given.
namespace BootRequests {

inline QByteArray packet(quint16 cmd, const QByteArray &payload = {}, quint32 total = 0, quint32 offset = 0,
                         std::optional<quint16> crc = std::nullopt, std::optional<quint16> len = std::nullopt,
                         quint8 kind = 0x05)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = len.value_or(quint16(payload.size()));
    h.crc16 = crc.value_or(payload.isEmpty() ? quint16(0) : GlobalTool::crc16Modbus(payload));
    h.totalLen = total;
    h.offset = offset;
    QByteArray out;
    out.append(char(0x81)).append(char(kind));
    return (out + h.toBytes() + payload).leftJustified(64, '\0', true);
}

// The block CRC query of the addressed bootloaders: block address, length
// and block size, its CRC (made wrong when asked).
inline QByteArray crcQuery(quint32 address, quint32 length, bool goodCrc = true)
{
    QByteArray words;
    for (quint32 w : {address, length, quint32(4096)})
        for (int i = 0; i < 4; ++i)
            words.append(char((w >> (8 * i)) & 0xFF));
    const quint16 crc = GlobalTool::crc16Modbus(words);
    return packet(0xC3, words, 12, 0, goodCrc ? crc : quint16(crc ^ 1));
}

inline QByteArray write(const QByteArray &piece, quint32 address, bool goodCrc = true)
{
    const quint16 crc = GlobalTool::crc16Modbus(piece);
    return packet(3, piece, quint32(piece.size()), address, goodCrc ? crc : quint16(crc ^ 1));
}

} // namespace BootRequests

// The refusals every bootloader of the addressed block protocol shares, for
// a flash of `size` bytes from `base`; `unerased` is the address of bytes
// the check has written already.
inline QList<Refusal> bootRefusals(quint32 base, quint32 size, quint32 unerased)
{
    using namespace BootRequests;
    const QByteArray piece(20, '\x5A');
    return {
        {"an unknown command", packet(0x0777, {}, 0, base)},
        {"a CRC query with a wrong CRC", crcQuery(base, 4096, false)},
        {"a CRC query of another size", packet(0xC3, QByteArray(8, '\0'), 8, 0)},
        {"a CRC query past the flash", crcQuery(base + size - 10, 4096)},
        {"an erase past the flash", packet(4, {}, 4096, base + size)},
        {"a write past the flash", write(piece, base + size - 10)},
        {"a write with a wrong CRC", write(piece, base + 4096, false)},
        {"a write whose length says more than it carries", packet(3, piece, 20, base + 4096, std::nullopt, 47)},
        {"a write onto unerased bytes", write(piece, unerased)},
    };
}

// Sends each refusal to `device` and checks that it is answered once with
// `status` in the answer's command field and the refused command in its
// parameters, and that `state()` (what the device holds) is as it was.
inline void expectRefusals(VirtualScheduler &scheduler, EmulatedDevice *device, const QList<Refusal> &refusals,
                           quint16 status, const std::function<QByteArray()> &state)
{
    RawEmulatorLink link(scheduler, device);
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        const QByteArray before = state();
        const QList<QByteArray> answers = link.send(r.report);
        ASSERT_EQ(answers.size(), 1);
        const auto h = GamepadHeader::fromBytes(answers.first().mid(2, GamepadHeader::size));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->cmd, status) << "the error status";
        EXPECT_EQ(h->cmdParams, quint16(quint8(r.report.at(2)) | quint8(r.report.at(3)) << 8));
        EXPECT_TRUE(state() == before) << "a refused request changes nothing";
    }
}
