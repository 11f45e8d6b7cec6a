/*
 * Emulates a keyboard's macro flash, held as sectors that exist only once erased.
 * handleOutputReport takes packets starting 81 04 and acts on the command in byte 2. An erase has
 * to precede a write, because a write into a sector not held is refused. Most answers go through
 * ack or refuse, which carry just a status and the command.
 */
#include "emulator/EmulatedMacroKeyboard.h"

#include <QtEndian>

EmulatedMacroKeyboard::EmulatedMacroKeyboard(const HidDeviceInfo &info, QObject *parent)
    : EmulatedDevice(info, parent)
{
}

QByteArray EmulatedMacroKeyboard::flash(quint32 offset, int length) const
{
    QByteArray out;
    for (int i = 0; i < length; ++i) {
        const quint32 at = offset + quint32(i);
        const auto it = m_sectors.constFind(at / kSectorSize);
        // A sector that was never erased reads as 0xFF here, although a write to it is refused.
        out.append(it == m_sectors.constEnd() ? char(0xFF) : it->at(at % kSectorSize));
    }
    return out;
}

void EmulatedMacroKeyboard::answer(quint8 status, quint8 cmd)
{
    QByteArray r(64, '\0');
    r[0] = char(0x81);
    r[1] = char(0x00);
    r[2] = char(status);
    r[3] = char(cmd);
    reply(r);
}

void EmulatedMacroKeyboard::ack(quint8 cmd) { answer(0x03, cmd); }

void EmulatedMacroKeyboard::refuse(quint8 cmd) { answer(0x04, cmd); }

void EmulatedMacroKeyboard::handleOutputReport(const QByteArray &report)
{
    if (report.size() < 8 || quint8(report.at(0)) != 0x81 || report.at(1) != 0x04)
        return;
    const quint8 cmd = quint8(report.at(2));
    const auto *b = reinterpret_cast<const uchar *>(report.constData());
    switch (cmd) {
    case 0x05: {
        const quint32 offset = qFromLittleEndian<quint32>(b + 6);
        const quint32 sector = offset / kSectorSize;
        // The whole sector containing the offset is reset, wherever in it the offset points. This
        // also creates the sector, which makes it writable.
        m_sectors.insert(sector, QByteArray(kSectorSize, char(0xFF)));
        m_erased.append(sector);
        ack(cmd);
        break;
    }
    case 0x06: {
        // Leaves before any check, so the write gets no answer and is not counted as bad.
        if (m_ignoreWrites)
            return;
        const int len = quint8(report.at(4));
        const quint32 offset = qFromLittleEndian<quint32>(b + 6);
        const QByteArray data = report.mid(10, len);
        // Flash takes a write only onto erased cells (or the same bytes
        // again); otherwise the whole write is refused and nothing changes.
        for (int i = 0; i < data.size(); ++i) {
            const quint32 at = offset + quint32(i);
            const auto it = m_sectors.constFind(at / kSectorSize);
            // A cell holding 0x12 accepts 0x12 again but not 0x13.
            const bool writable = it != m_sectors.cend()
                                  && (quint8(it->at(at % kSectorSize)) == 0xFF || it->at(at % kSectorSize) == data.at(i));
            if (!writable) {
                ++m_badWrites;
                refuse(cmd);
                return;
            }
        }
        // A second pass, so that a conflict in a late byte cannot leave earlier ones written. The
        // first pass has shown that every sector used here exists.
        for (int i = 0; i < data.size(); ++i) {
            const quint32 at = offset + quint32(i);
            m_sectors[at / kSectorSize][at % kSectorSize] = data.at(i);
        }
        ack(cmd);
        break;
    }
    case 0x01:
    case 0xA3:
        ack(cmd);
        break;
    case 0x08:
        // Any non-zero byte switches reporting on, and no answer is sent.
        m_keyReporting = report.at(3) != 0;
        break;
    default:
        // A command this keyboard does not know.
        ++m_unknown;
        refuse(cmd);
        break;
    }
}
