/*
 * Plays the device side of a firmware update against an in-memory flash. handleOutputReport strips
 * the framing prefix and hands the rest to EmulatedSNorrowFlash::handle, which parses the header,
 * checks the command and returns finished reports to send back. A range has to be erased before
 * new bytes go into it, since a write over differing data is refused. The counters and the command
 * list persist from packet to packet.
 */
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "emulator/DeviceEmulators.h"

void EmulatedSNorrowFlash::setFlash(quint32 address, const QByteArray &content)
{
    // An address at or past the end changes nothing, and content running over the end is cut: with
    // the default 0x50000 bytes, four bytes at 0x4FFFE store two. The flash keeps its size, and no
    // erased check applies.
    if (address >= quint64(m_flash.size()))
        return;
    const qsizetype n = std::min<qsizetype>(content.size(), m_flash.size() - address);
    m_flash.replace(address, n, content.first(n));
}

QByteArray EmulatedSNorrowFlash::reply(quint16 command, quint32 offset, const QByteArray &payload, quint16 status) const
{
    GamepadHeader header;
    header.cmd = status;
    header.cmdParams = command;
    header.len = quint16(payload.size());
    header.crc16 = payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(payload);
    header.offset = offset;
    QByteArray report = QByteArray::fromHex("8105") + header.toBytes() + payload;
    // Prefix and header take 2 + 16 bytes, so a 46-byte payload fills the report exactly and
    // shorter ones are padded.
    if (report.size() < 64)
        report.append(64 - report.size(), '\0');
    return report;
}

QList<QByteArray> EmulatedSNorrowFlash::handle(const QByteArray &packet)
{
    ByteReader r(packet);
    const GamepadHeader header = GamepadHeader::read(r);
    if (!r.ok()) {
        ++m_badPackets;
        return {};
    }
    const quint16 cmd = header.cmd;
    const quint32 offset = header.offset;
    // Recorded before the command is checked, so refused and unknown ones are listed too.
    m_commands.append(cmd);
    const auto ack = [&](const QByteArray &payload = {}) {
        QList<QByteArray> out{reply(cmd, offset, payload)};
        // The repeat is used up by one acknowledgement; a refusal leaves it pending.
        if (m_repeat == cmd) {
            out.append(out.first());
            m_repeat.reset();
        }
        return out;
    };
    const auto refuse = [&] { return QList<QByteArray>{reply(cmd, offset, {}, errorStatus)}; };
    switch (cmd) {
    case 0xC3: {
        const QByteArray payload = r.bytes(header.len);
        ByteReader p(payload);
        const quint32 address = p.u32();
        const quint32 length = p.u32();
        // Only the first 8 of the 12 payload bytes are used, though the CRC covers them all. The
        // sum is taken in 64 bits because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 and pass the
        // range check.
        if (!r.ok() || !p.ok() || header.len != 12 || header.crc16 != GlobalTool::crc16Modbus(payload)
            || quint64(address) + length > quint64(m_flash.size())) {
            ++m_badPackets;
            return refuse();
        }
        ByteWriter w;
        w.u16(GlobalTool::crc16Modbus(GlobalTool::clampedSubdata(m_flash, address, length)));
        return ack(w.result());
    }
    case 4: {
        const quint32 length = header.totalLen;
        // The erase names its length twice (at most a block).
        if (m_refused == cmd || length == 0 || length > maxBlock || header.len != length
            || quint64(offset) + length > quint64(m_flash.size())) {
            ++m_badPackets;
            return refuse();
        }
        m_flash.replace(offset, length, QByteArray(length, char(0xFF)));
        return ack();
    }
    case 3: {
        const QByteArray data = r.bytes(header.len);
        if (m_refused == cmd || !r.ok() || data.isEmpty() || data.size() > maxPacket
            || header.crc16 != GlobalTool::crc16Modbus(data)
            || quint64(offset) + data.size() > quint64(m_flash.size())) {
            ++m_badPackets;
            return refuse();
        }
        // Programming only clears bits: the bytes a cell already holds (a
        // resent packet) are harmless, anything else needs an erase.
        for (qsizetype i = 0; i < data.size(); ++i) {
            // The whole packet is checked before a byte is stored, so a refusal leaves no partial
            // write. A cell holding 0x12 takes 0x12 again but not 0x10.
            const quint8 old = quint8(m_flash[offset + i]);
            if (old != 0xFF && old != quint8(data[i])) {
                ++m_badPackets;
                return refuse();
            }
        }
        m_flash.replace(offset, data.size(), data);
        return ack();
    }
    case 7:
        ++m_restarts;
        return {};
    case 0xC4: {
        const QByteArray payload = r.bytes(header.len);
        if (!m_takesHeaderSave || !r.ok() || header.len != 8 || header.crc16 != GlobalTool::crc16Modbus(payload)) {
            ++m_badPackets;
            return refuse();
        }
        m_savedHeader = payload;
        return {};
    }
    case 0x21: {
        ByteWriter w;
        // Two u16 values and 42 zeros make a full 46-byte payload. The reply bypasses ack, so a
        // repeat set for 0x21 has no effect, and its offset is 0 whatever the request held.
        w.u16(m_version);
        w.u16(m_beta);
        w.zeros(42);
        return {reply(cmd, 0, w.result())};
    }
    default:
        // A command the boot loader does not know.
        ++m_badPackets;
        return refuse();
    }
}

EmulatedSNorrowBootloader::EmulatedSNorrowBootloader(const HidDeviceInfo &info, QObject *parent)
    : EmulatedDevice(info, parent)
{
}

void EmulatedSNorrowBootloader::handleOutputReport(const QByteArray &report)
{
    qsizetype at = 0;
    if (report.startsWith(QByteArray::fromHex("8105"))) {
        // Returning here keeps the packet from the flash, so neither its command list nor its
        // bad-packet count moves.
        if (m_refusesApplicationFraming)
            return;
        at = 2;
    }
    else if (report.startsWith(QByteArray::fromHex("05")))
        at = 1;
    else
        return;
    for (const QByteArray &answer : m_firmware.handle(report.mid(at)))
        reply(answer);
}

namespace {

// The lambda runs once while globals are initialised; the bool exists to trigger it. A factory
// call builds a new device with its own flash.
const bool registeredEmulatedSNorrowBootloader = [] {
    DeviceEmulators::add(QStringLiteral("norrow-keyboard-boot"), QStringLiteral("Norrow keyboard in its bootloader"), [] {
        return std::make_unique<EmulatedSNorrowBootloader>(
            DeviceEmulators::makerDevice(EmulatedSNorrowBootloader::keyboardBootPid, QStringLiteral("Kestrune Norrow Boot")));
    });
    DeviceEmulators::add(QStringLiteral("norrow-receiver-boot"), QStringLiteral("Norrow keyboard receiver in its bootloader"), [] {
        return std::make_unique<EmulatedSNorrowBootloader>(DeviceEmulators::makerDevice(
            EmulatedSNorrowBootloader::receiverBootPid, QStringLiteral("Kestrune Norrow Receiver Boot")));
    });
    return true;
}();

} // namespace
