/*
 * Sorts each report by its two-byte prefix and answers the firmware side of the keyboard. Behind
 * 81 05 it builds the information block itself and passes command 7 to the lower flash; behind 81
 * 85 it keeps the header save and passes the rest to the lower or upper flash. Flash answers are
 * rewritten by trevelReply() before they are sent, and the faults a test has set are applied
 * there.
 */
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

namespace {

// Two prefix bytes come first, then the 16-byte header, so the payload starts at 2 + 16 = 18.
constexpr qsizetype headerAt = 2, payloadAt = 18;

// Fills with zeros up to 64 bytes; a longer report passes through uncut.
QByteArray padded(QByteArray report)
{
    if (report.size() < 64)
        report.append(64 - report.size(), '\0');
    return report;
}

} // namespace

QByteArray EmulatedTrevelKeyboard::trevelReply(QByteArray reply)
{
    // sliced() requires the range to exist, so a reply must hold at least 18 bytes.
    auto header = GamepadHeader::fromBytes(QByteArrayView(reply).sliced(headerAt, GamepadHeader::size));
    if (!header)
        return reply;
    QByteArray payload = reply.mid(payloadAt, header->len);
    // The command has to be moved before the status overwrites its field: a refused write goes
    // from (errorStatus, 3) to (3, 1).
    if (header->cmd == EmulatedSNorrowFlash::errorStatus) {
        // The keyboard names the refused command in the command field.
        header->cmd = header->cmdParams;
        header->cmdParams = refusedStatus;
    }
    // A refused CRC query already carries 0xC3 in the command field here, so only successful
    // answers are shortened.
    if (header->cmd == 0 && header->cmdParams == 0xC3 && m_crcReplyLength >= 0) {
        payload = payload.left(m_crcReplyLength);
        header->len = quint16(payload.size());
    }
    if (m_updateShiftTimes > 0) {
        --m_updateShiftTimes;
        // The sum is formed in 64 bits so that a negative shift works: 0x1000 moved by -16 gives
        // 0xFF0.
        header->offset = quint32(qint64(header->offset) + m_updateShift);
    }
    return padded(reply.left(headerAt) + header->toBytes() + payload);
}

QByteArray EmulatedTrevelKeyboard::trevelRefusal(const GamepadHeader &request) const
{
    GamepadHeader h;
    h.cmd = request.cmd;
    h.cmdParams = refusedStatus;
    h.offset = request.offset;
    return padded(QByteArray::fromHex("8105") + h.toBytes());
}

bool EmulatedTrevelKeyboard::handleFirmwarePacket(const QByteArray &report)
{
    // False hands the report back to the caller for keyboard handling; true means it was consumed,
    // even when no answer was sent.
    const bool update = report.startsWith(QByteArray::fromHex("8185"));
    if (!update && !report.startsWith(QByteArray::fromHex("8105")))
        return false;
    QByteArray packet = report.mid(headerAt);
    auto header = GamepadHeader::fromBytes(packet);
    if (!header)
        return true;
    if (!update) {
        if (header->cmd == 0xC0) {
            // The information block: pid, sub pid, reserved, version, then
            // identifiers and addresses the page does not show.
            ByteWriter block(44);
            // 2 + 1 + 1 + 4 + 36 bytes make the 44 that the header announces.
            block.u16(quint16(info().productId));
            block.u8(0);
            block.u8(0);
            block.u32(m_infoVersion);
            block.zeros(36);
            GamepadHeader h;
            h.cmdParams = 0xC0;
            h.len = 44;
            reply(padded(QByteArray::fromHex("8105") + h.toBytes() + block.result()));
        } else if (header->cmd == quint16(7)) {
            m_flash.handle(packet);
        } else {
            // Nothing else is taken behind 81 05 while the keyboard runs.
            reply(trevelRefusal(*header));
        }
        return true;
    }
    if (header->cmd == saveHeaderCommand) {
        // The header save: the image length and version, eight bytes under
        // their CRC; kept, acknowledged at its address.
        const QByteArray payload = packet.mid(GamepadHeader::size, header->len);
        // mid() returns fewer bytes for a cut report, hence the check of the real size beside both
        // length fields.
        if (header->len != 8 || header->totalLen != 8 || payload.size() != 8
            || header->crc16 != GlobalTool::crc16Modbus(payload)) {
            reply(trevelRefusal(*header));
            return true;
        }
        m_savedHeader = payload;
        GamepadHeader h;
        h.cmdParams = saveHeaderCommand;
        h.offset = header->offset;
        reply(padded(QByteArray::fromHex("8105") + h.toBytes()));
        return true;
    }
    EmulatedSNorrowFlash *flash = &m_flash;
    if (header->offset & upperBit) {
        // The upper flash: its addresses without the top bit, the CRC
        // query's payload address as well.
        flash = &m_upperFlash;
        // Address 0x80001000 becomes 0x1000, and the answer keeps that form.
        header->offset &= ~upperBit;
        QByteArray payload = packet.mid(GamepadHeader::size);
        if (header->cmd == 0xC3 && payload.size() >= 4) {
            ByteReader r(payload);
            ByteWriter address;
            address.u32(r.u32() & ~upperBit);
            payload.replace(0, 4, address.result());
            // The request's CRC covered the address with its top bit, so it is formed again over
            // the changed payload, without the padding.
            header->crc16 = GlobalTool::crc16Modbus(payload.left(header->len));
        }
        packet = header->toBytes() + payload;
    }
    for (const QByteArray &answer : flash->handle(packet))
        reply(trevelReply(answer));
    return true;
}
