/*
 * Plays a bootloader against a flash held in memory, so a firmware transfer can be run and then
 * inspected. Each output report is matched against the prefix, parsed into header and payload,
 * logged, and dispatched on its command; the branch either changes state and acknowledges through
 * answer() or goes through a refusal that changes only the counters. Checks come before any change
 * to flash or version, so a refused packet can be sent again.
 */
#include "emulator/EmulatedBlockBootloader.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

// The flash starts fully erased (0xFF), so a first write is accepted without an erase before it.
EmulatedBlockBootloader::EmulatedBlockBootloader(const HidDeviceInfo &info, qsizetype flashSize, QObject *parent)
    : EmulatedDevice(info, parent), m_flash(flashSize, char(0xFF))
{
}

void EmulatedBlockBootloader::setFlash(const QByteArray &content)
{
    // Content longer than the flash is cut, and shorter content overwrites only the start: 100
    // bytes leave everything from offset 100 as it was. Equal lengths on both sides keep the flash
    // size fixed.
    m_flash.replace(0, std::min(content.size(), m_flash.size()), content.first(std::min(content.size(), m_flash.size())));
}

void EmulatedBlockBootloader::answer(quint16 command, quint32 offset, const QByteArray &payload, int reportLength,
                                     quint16 status)
{
    GamepadHeader header;
    // In a reply the command field carries the status, and the answered command moves to the
    // parameters.
    header.cmd = status;
    header.cmdParams = command;
    header.len = quint16(payload.size());
    // The CRC covers the payload alone, not the header or the zero fill added below.
    header.crc16 = GlobalTool::crc16Modbus(payload);
    header.offset = offset;
    ByteWriter w;
    w.bytes(m_replyHead);
    header.write(w);
    w.bytes(payload);
    QByteArray report = w.result();
    if (report.size() < reportLength)
        report.append(reportLength - report.size(), '\0');
    reply(report.left(reportLength));
}

std::optional<quint32> EmulatedBlockBootloader::requestKind(const QByteArray &report) const
{
    if (report.size() < m_prefix.size() + 16 || !report.startsWith(m_prefix))
        return std::nullopt;
    // Low byte first: C4 00 behind the prefix gives 0xC4.
    return quint32(quint8(report.at(m_prefix.size())) | quint8(report.at(m_prefix.size() + 1)) << 8);
}

bool EmulatedBlockBootloader::changesState(quint32 kind) const
{
    // Keep in step with the branches of handleOutputReport() that alter the flash, the saved
    // version or the restart flag.
    return kind == 3 || kind == 4 || kind == 7 || kind == 0xC4;
}

void EmulatedBlockBootloader::handleOutputReport(const QByteArray &report)
{
    static const QByteArray editionRequest = QByteArray::fromHex("810056").leftJustified(reportSize, '\0');
    // Compared whole and before the prefix test, so a request of another length or with nonzero
    // filler does not match.
    if (edition && report == editionRequest) {
        ++m_reportsTaken;
        m_commands.append(0x56);
        QByteArray payload(4, '\0');
        payload[3] = char(*edition);
        const int length = std::max(0, editionAnswerLength);
        // The report length follows the configured one: with a 2-byte head, 3 gives 2 + 16 + 3 =
        // 21 bytes and drops the edition at index 3, while 8 gives 26 bytes, the last four zero.
        answer(0x56, 0, payload.left(length), int(m_replyHead.size()) + 16 + length);
        return;
    }
    if (report.size() < m_prefix.size() + 16 || !report.startsWith(m_prefix))
        return;
    ++m_reportsTaken;
    ByteReader r(QByteArrayView(report).sliced(m_prefix.size()));
    const GamepadHeader header = GamepadHeader::read(r);
    const quint16 cmd = header.cmd;
    const quint16 len = header.len;
    const quint16 crc = header.crc16;
    const quint32 offset = header.offset;
    // A 64-byte report with a 2-byte prefix and the 16-byte header has room for 46 payload bytes;
    // a larger len fails the reader and is refused below.
    const QByteArray payload = r.bytes(len);
    const auto refuse = [this, cmd, offset] {
        ++m_badPackets;
        answer(cmd, offset, {}, reportSize, refusedStatus);
    };
    // A length the report does not hold.
    if (!r.ok()) {
        // Refused requests are logged too, so count() tells what was sent, not what succeeded.
        m_commands.append(cmd);
        return refuse();
    }
    m_commands.append(cmd);
    switch (cmd) {
    case 0xC3: {
        // Block offset, block length and a third word; the CRC checked; the
        // block within the flash.
        ByteReader p(payload);
        const quint32 blockOffset = p.u32();
        const quint32 blockLength = p.u32();
        // The sum is taken in 64 bits: offset 0xFFFFF000 plus length 0x2000 would wrap to 0x1000
        // in 32 bits and pass.
        if (len != 12 || !p.ok() || crc != GlobalTool::crc16Modbus(payload) || blockLength == 0
            || quint64(blockOffset) + blockLength > quint64(m_flash.size()))
            return refuse();
        ByteWriter w;
        w.u16(GlobalTool::crc16Modbus(GlobalTool::clampedSubdata(m_flash, blockOffset, blockLength)));
        const QByteArray answerPayload = w.result().left(m_crcReplyLength);
        // A short reply is cut after its payload.
        answer(cmd, offset, answerPayload, m_crcReplyLength < 2 ? int(m_replyHead.size()) + 16 + m_crcReplyLength : reportSize);
        return;
    }
    case 4: {
        if (offset >= quint64(m_flash.size()) || offset % eraseSize != 0)
            return refuse();
        // The last block may be partial: in a 6000-byte flash an erase at 4096 clears 1904 bytes.
        // Without the minimum, replace() would make the flash grow.
        const qint64 n = std::min<qint64>(eraseSize, m_flash.size() - offset);
        m_flash.replace(offset, n, QByteArray(n, char(0xFF)));
        answer(cmd, offset, {});
        return;
    }
    case 3: {
        // Recorded before the checks, so a write refused below still counts towards the largest.
        m_largestWrite = std::max<int>(m_largestWrite, len);
        if (len == 0 || crc != GlobalTool::crc16Modbus(payload) || quint64(offset) + len > quint64(m_flash.size()))
            return refuse();
        // Programming only clears bits: writing the bytes a cell already
        // holds (a resent packet) is harmless, anything else needs an erase.
        int unerased = 0;
        for (int i = 0; i < len; ++i) {
            const quint8 old = quint8(m_flash[offset + i]);
            if (old != 0xFF && old != quint8(payload[i]))
                ++unerased;
        }
        // One such byte refuses the whole packet. It bypasses refuse() so that badPackets() stays
        // unchanged, and the counter grows by bytes, not packets.
        if (unerased > 0) {
            m_unerasedWrites += unerased;
            answer(cmd, offset, {}, reportSize, refusedStatus);
            return;
        }
        m_flash.replace(offset, len, payload);
        answer(cmd, offset, {});
        return;
    }
    case 0xC4: {
        // The version word, its CRC checked.
        ByteReader p(payload);
        const quint32 version = p.u32();
        if (len != 4 || !p.ok() || crc != GlobalTool::crc16Modbus(payload))
            return refuse();
        m_savedVersion = version;
        answer(cmd, offset, {});
        return;
    }
    case 7:
        // Neither payload nor CRC is looked at. The flag stays set, and later requests are still
        // answered.
        m_restarted = true;
        return;
    case 8: {
        if (!productId || offset != 0)
            return refuse();
        ByteWriter w;
        w.u16(*productId);
        w.u16(0);
        answer(cmd, offset, w.result());
        return;
    }
    case 0xC0: {
        if (!infoVersion || len != 0 || offset != 0)
            return refuse();
        ByteWriter w;
        w.u16(productId.value_or(0));
        w.u8(0);
        w.u8(0);
        w.u32(*infoVersion);
        QByteArray info = w.result();
        // The fields above take 2 + 1 + 1 + 4 = 8 bytes, so 36 zeros follow; with a 2-byte head
        // the reply needs 62 of its 64 bytes.
        info.append(44 - info.size(), '\0');
        answer(cmd, offset, info);
        return;
    }
    default:
        // A command the bootloader does not know.
        return refuse();
    }
}
