/*
 * Keeps a flash image with an erased flag beside each byte and runs the boot commands that arrive
 * in output reports. Controller commands are answered first and are not recorded; boot packets are
 * recorded, then carried out. An erase sets the flags and a write clears them, so new data needs
 * an erase before it. Past the answer limit packets still take effect and just the reply is
 * missing.
 */
#include "emulator/EmulatedCorvatReceiver.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GlobalTool.h"

namespace {

QByteArray replyReport(quint8 first, quint8 second, const GamepadHeader &header, const QByteArray &payload)
{
    ByteWriter w;
    w.u8(first);
    w.u8(second);
    header.write(w);
    w.bytes(payload);
    // Pads with zeros to 64 bytes and cuts anything longer, so at most 46 payload bytes follow the
    // 2 report bytes and the 16-byte header.
    return w.result().leftJustified(64, '\0', true);
}

} // namespace

// The flash starts as 0xFF but with no byte flagged as erased, so a write of other values is
// refused until an erase has covered the place.
EmulatedCorvatReceiver::EmulatedCorvatReceiver(const HidDeviceInfo &info, qsizetype flashSize, QObject *parent)
    : EmulatedDevice(info, parent), m_flash(flashSize, char(0xFF)), m_erased(flashSize, false)
{
}

void EmulatedCorvatReceiver::setFlash(const QByteArray &content)
{
    const qsizetype n = std::min(content.size(), m_flash.size());
    // Replaces the front of the flash and keeps its size; the erased flags are not touched.
    m_flash.replace(0, n, content.first(n));
}

QList<quint16> EmulatedCorvatReceiver::commands() const
{
    QList<quint16> out;
    for (const Packet &p : m_packets)
        out.append(p.header.cmd);
    return out;
}

void EmulatedCorvatReceiver::answerBoot(quint16 command, quint32 offset, const QByteArray &payload, quint16 status)
{
    GamepadHeader header;
    header.cmd = status;
    header.cmdParams = command;
    header.len = quint16(payload.size());
    header.offset = offset;
    reply(replyReport(0x00, 0x05, header, payload));
}

void EmulatedCorvatReceiver::answerController(quint16 command, const QByteArray &payload)
{
    GamepadHeader header;
    header.cmd = 4;
    header.cmdParams = command;
    header.len = quint16(payload.size());
    reply(replyReport(0x02, 0x00, header, payload));
}

void EmulatedCorvatReceiver::handleOutputReport(const QByteArray &report)
{
    // 18 bytes are the 2 report bytes plus the 16-byte header.
    if (report.size() < 18 || quint8(report[0]) != 0x81)
        return;
    const quint8 kind = quint8(report[1]);
    ByteReader r(QByteArrayView(report).sliced(2));
    const GamepadHeader header = GamepadHeader::read(r);
    if (!r.ok())
        return;
    // Commands 0x100 and 0x120 are taken whatever the second byte is, so this test must come
    // before the boot filter. Other commands of kind 0x04 get no answer.
    if (kind == 0x04 || header.cmd == 0x100 || header.cmd == 0x120) {
        // Controller commands.
        if (header.cmd == 0x100)
            answerController(0x100, m_version);
        else if (header.cmd == 0x120) {
            ++m_configReads;
            answerController(0x120, QByteArray(1, '\0'));
        }
        return;
    }
    if (kind != 0x05)
        return;
    // The header save carries 16 bytes although its length field says 8.
    const int payloadLength = header.cmd == 0xC4 ? 16 : header.len;
    const QByteArray payload = r.bytes(payloadLength);
    // A length field that asks for more bytes than the report holds is counted as bad and not
    // recorded.
    if (!r.ok()) {
        ++m_badPackets;
        return;
    }
    m_packets.append({header, payload});
    // The current packet is already in the list, so a limit of 3 answers packets 1 to 3. Clearing
    // the packets starts this count again.
    const bool answers = m_answerLimit < 0 || m_packets.size() <= m_answerLimit;
    // Counts a bad packet on each mismatch, so it is to be called once per packet.
    const auto checked = [&] {
        if (header.crc16 == GlobalTool::crc16Modbus(payload))
            return true;
        ++m_badPackets;
        return false;
    };
    switch (header.cmd) {
    case 8:
        if (answers)
            answerBoot(8, header.offset, GlobalTool::littleEndianBytes(info().productId).left(2));
        break;
    case 0xC1:
        if (answers)
            answerBoot(0xC1, header.offset, QByteArray::fromHex("0113000000000000"));
        break;
    case 0xC3: {
        ByteReader p(payload);
        const quint32 blockOffset = p.u32();
        const quint32 blockLength = p.u32();
        // Unlike a write, a block check with a wrong CRC gets no answer at all.
        if (!p.ok() || !checked())
            return;
        const quint16 crc = GlobalTool::crc16Modbus(GlobalTool::clampedSubdata(m_flash, blockOffset, blockLength));
        if (answers)
            answerBoot(0xC3, header.offset, GlobalTool::littleEndianBytes(crc).left(2));
        break;
    }
    case 4: {
        // 64 bits keep the sums below from wrapping when the offset is near the top of its 32-bit
        // range.
        const qint64 start = header.offset;
        if (start >= m_flash.size()) {
            ++m_badPackets;
            if (answers)
                answerBoot(4, header.offset, {}, refusedStatus);
            break;
        }
        // The start is not rounded to a sector: offset 100 erases bytes 100 to 4195, or up to the
        // end of the flash.
        for (qint64 i = start; i < std::min<qint64>(start + eraseSize, m_flash.size()); ++i) {
            m_flash[i] = char(0xFF);
            m_erased[i] = true;
        }
        if (answers)
            answerBoot(4, header.offset, {});
        break;
    }
    case 3: {
        const qint64 start = header.offset;
        if (!checked() || start + payload.size() > m_flash.size()) {
            // A wrong CRC was already counted by checked(), so this counts the range error.
            if (start + payload.size() > m_flash.size())
                ++m_badPackets;
            if (answers)
                answerBoot(3, header.offset, {}, refusedStatus);
            break;
        }
        // Only erased bytes take new data (the same bytes again are
        // harmless, as a resent packet is).
        int unerased = 0;
        // All bytes are checked before the first is stored, so a refused write leaves the flash
        // whole.
        for (qsizetype i = 0; i < payload.size(); ++i)
            if (!m_erased[start + i] && m_flash[start + i] != payload[i])
                ++unerased;
        if (unerased > 0) {
            m_unerasedWrites += unerased;
            if (answers)
                answerBoot(3, header.offset, {}, refusedStatus);
            break;
        }
        for (qsizetype i = 0; i < payload.size(); ++i) {
            m_flash[start + i] = payload[i];
            // Clearing the flag means different data needs a new erase, while a resent packet
            // still passes because its bytes match.
            m_erased[start + i] = false;
        }
        if (answers)
            answerBoot(3, header.offset, {});
        break;
    }
    case 0xC4: {
        if (!checked())
            return;
        // Just the first 8 of the 16 bytes are stored, but the CRC covers all of them.
        ByteReader p(payload);
        m_savedLength = p.u32();
        m_savedVersion = p.u32();
        if (answers)
            answerBoot(m_saveWithC2 ? 0xC2 : 0xC4, header.offset, {});
        break;
    }
    case 7:
        ++m_restarts;
        break;
    default:
        break;
    }
}
