// The SNorrow keyboard's Quorl key block, one-byte settings, accessory
// notices and its version and battery replies.

#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"

namespace {

constexpr int recordSize = 64;

// An update-kind reply: 81 05, a 16-byte header whose parameters word is
// `code`, then `payload` from byte 18.
QByteArray updateKindReply(quint8 code, const QByteArray &payload)
{
    // The two leading bytes and the 16 header bytes put the payload at byte 18. The result is
    // always 64 bytes: shorter ones are filled with zeros, longer ones cut.
    ByteWriter w;
    w.u8(0x81);
    w.u8(0x05);
    w.u16(0x03);
    w.u16(code);
    w.u16(quint16(payload.size()));
    w.zeros(10);
    w.bytes(payload);
    return w.result().leftJustified(64, '\0', true);
}

} // namespace

// Sent without a command from the host, as a keyboard reports an accessory on its own.
void EmulatedSNorrowKeyboard::sendQuorlNotice(const QByteArray &payload)
{
    reply(makeReply(0x13, 0x00, payload));
}

// Returns true when the report was consumed, including when no answer is given, and false to leave
// it unhandled.
bool EmulatedSNorrowKeyboard::handleBlockCommand(const QByteArray &report)
{
    // Version and battery queries: 81 05 21 / 81 05 C0, or 05 21 in boot.
    const qsizetype at = report.startsWith("\x81\x05") ? 2 : report.startsWith("\x05") ? 1 : -1;
    // The code byte follows the prefix, at index 2 after 81 05 and index 1 after a bare 05. The
    // size check covers a report that ends with the prefix.
    if (at > 0 && report.size() > at) {
        const quint8 what = quint8(report.at(at));
        if (what == 0x21) {
            ByteWriter w;
            w.u16(m_version);
            w.u16(m_beta);
            w.zeros(42);
            QByteArray r = updateKindReply(0x21, w.result());
            // A positive size shortens the reply, which lets a reader's handling of incomplete
            // version information be exercised.
            if (m_versionReplySize > 0)
                r.truncate(m_versionReplySize);
            reply(r);
            return true;
        }
        if (what == 0xC0) {
            if (m_ignoreBattery)
                return true;
            QByteArray r = updateKindReply(0xC0, {});
            // The two levels sit at fixed places of the 64-byte reply. Padding makes both indexes
            // valid although the payload is empty.
            r[21] = char(m_battery.first);
            r[50] = char(m_battery.second);
            reply(r);
            return true;
        }
    }
    const auto p = packetOf(report);
    if (!p)
        return false;
    switch (p->cmd) {
    case 0x11: // Quorl key block read
        if (faulted(*p))
            return true;
        if (!fits(m_quorl, p->offset, p->len))
            return refusePacket(*p);
        acknowledge(*p, readFrom(m_quorl, p->offset, p->len));
        return true;
    case 0x12: // Quorl key block write (a binding or a macro flag)
        if (faulted(*p))
            return true;
        // A write whose data is shorter or longer than its declared length is refused before
        // anything changes.
        if (p->data.size() != p->len || !fits(m_quorl, p->offset, p->len))
            return refusePacket(*p);
        writeInto(m_quorl, p->offset, p->data);
        acknowledge(*p);
        return true;
    case 0x15: { // accessory deletion: all (0x80) or the listed identifiers
        if (faulted(*p))
            return true;
        ByteReader r(p->data);
        QList<quint32> ids;
        while (r.remaining() >= 4)
            ids.append(r.u32());
        // A deleted record is overwritten with zeros of the same length, so the other accessories
        // keep their places and the block its size. With parameters other than 0x80, such as 0x82,
        // only records whose identifier at byte 4 is listed are cleared.
        for (int i = 0; i < quorlBlockSize / recordSize; ++i) {
            const quint32 uuid = ByteReader(QByteArrayView(m_quorl).sliced(i * recordSize + 4, 4)).u32();
            if (p->params == 0x80 || ids.contains(uuid))
                m_quorl.replace(i * recordSize, recordSize, QByteArray(recordSize, '\0'));
        }
        acknowledge(*p);
        return true;
    }
    case 0x19: { // configuration index of the listed accessories
        if (faulted(*p))
            return true;
        m_indexQuery.clear();
        ByteReader r(p->rest);
        while (r.remaining() >= 4) {
            const quint32 id = r.u32();
            // A zero identifier ends the list, so the zero padding of the report is not taken for
            // accessories.
            if (id == 0)
                break;
            m_indexQuery.append(id);
        }
        if (!m_indexGroups || hasPayload(0x19))
            return false; // acknowledged with the payload set for it
        QByteArray groups;
        for (const quint32 id : std::as_const(m_indexQuery)) {
            // Each identifier gets three bytes, in the order asked: record place, the record's
            // byte 15, and battery. An unknown one keeps FF FF 00, so later groups stay aligned.
            // An accessory in record 2 with byte 15 equal to 5 and no battery set gives 02 05 64,
            // as the battery defaults to 100.
            QByteArray group = QByteArray::fromHex("FFFF00");
            for (int i = 0; i < quorlBlockSize / recordSize; ++i) {
                if (ByteReader(QByteArrayView(m_quorl).sliced(i * recordSize + 4, 4)).u32() != id)
                    continue;
                group[0] = char(i);
                group[1] = m_quorl.at(i * recordSize + 15);
                group[2] = char(m_accessoryBattery.value(id, 100));
                break;
            }
            groups += group;
        }
        acknowledge(*p, groups);
        return true;
    }
    case 0x20:
    case 0x21:
    case 0x22:
        // A faulted command changes no setting. Otherwise the value is kept in its member and, if
        // m_settingsInBlock is set, also written into the profile block as one byte, so that a
        // later read of the block agrees with it.
        if (!faulted(*p)) {
            (p->cmd == 0x20 ? m_sleepTime : p->cmd == 0x21 ? m_ledSleepTime : m_volumeStep) = p->params;
            if (m_settingsInBlock) {
                // Where the profile record keeps them: bytes 38, 39 and 1481.
                QByteArray config = configBlock();
                writeInto(config, p->cmd == 0x20 ? 38 : p->cmd == 0x21 ? 39 : 1481, QByteArray(1, char(p->params)));
                setConfigBlock(config);
            }
            acknowledge(*p);
        }
        return true;
    default:
        return false;
    }
}
