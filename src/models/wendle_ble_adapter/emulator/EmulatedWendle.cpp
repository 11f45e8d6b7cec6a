/*
 * Plays the adapter's save memory. Reports starting with 0x05 that carry command 2, 4, 5 or 0xC3
 * are handled here, and the rest go to the base class. Each save command is logged, checked
 * against the planned refusals, then against its own limits, and gets one answer. m_save and
 * m_erased run in parallel, one flag per byte: an erase sets every flag and a write clears those
 * it fills, so a byte must be erased again before it is rewritten.
 */
#include "models/wendle_ble_adapter/emulator/EmulatedWendle.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

#include <QFile>

EmulatedWendle::EmulatedWendle(const HidDeviceInfo &info, QObject *parent) : EmulatedHomeController(info, parent)
{
    QFile blank(QStringLiteral(":/templates/orletnulldata.ini"));
    setSave(blank.open(QIODevice::ReadOnly) ? blank.readAll() : QByteArray(saveSize, '\0'));
    // The adapter's firmware answers its version query with 1.08, by which
    // the hub knows it for the Wendle adapter (any other version is asked
    // into its boot loader, with no card).
    version = 108;
}

void EmulatedWendle::setSave(const QByteArray &bytes)
{
    // Pads or cuts to exactly saveSize, which the index arithmetic of the commands relies on.
    m_save = bytes.leftJustified(saveSize, '\0', true);
    m_erased = QList<bool>(saveSize, false);
}

void EmulatedWendle::answer(quint16 cmd, const QByteArray &request, const QByteArray &payload, bool ok, quint16 crc)
{
    const auto h = GamepadHeader::fromBytes(QByteArrayView(request).sliced(1, GamepadHeader::size));
    GamepadHeader a;
    a.cmd = ok ? 0 : 1;
    // A refused erase, command 4, is answered with 0x8004.
    a.cmdParams = ok ? cmd : quint16(0x8000 | cmd);
    a.len = quint16(payload.size());
    a.crc16 = crc;
    a.totalLen = h ? h->totalLen : 0;
    a.offset = h ? h->offset : 0;
    if (!ok)
        ++m_refused;
    ByteWriter w;
    w.u8(0x00);
    w.u8(0x05);
    a.write(w);
    w.bytes(payload);
    // Two lead bytes, the 16-byte header and 46 payload bytes make exactly 64.
    reply(w.result().leftJustified(64, '\0', true));
}

void EmulatedWendle::handleOutputReport(const QByteArray &report)
{
    if (report.size() < 1 + GamepadHeader::size || quint8(report.at(0)) != 0x05)
        return EmulatedHomeController::handleOutputReport(report);
    const auto h = GamepadHeader::fromBytes(QByteArrayView(report).sliced(1, GamepadHeader::size));
    const quint16 cmd = h->cmd;
    if (cmd != 2 && cmd != 4 && cmd != 5 && cmd != 0xC3)
        return EmulatedHomeController::handleOutputReport(report);
    m_saveCommands.append(cmd);
    // While skips remain, the request is handled normally: refuseNext(2, 1, 3) lets three writes
    // through and refuses the fourth.
    if (int &skip = m_refuseSkip[cmd]; skip > 0) {
        --skip;
    } else if (int &n = m_refuseNext[cmd]; n > 0) {
        --n;
        return answer(cmd, report, {}, false);
    }
    // Signed 64-bit, so an address two below the base gives -2 instead of wrapping to a huge
    // offset.
    const qint64 at = qint64(h->offset) - qint64(base);
    const qsizetype len = h->len;
    const QByteArray data = report.mid(1 + GamepadHeader::size, len);
    const bool within = at >= 0 && at + len <= saveSize;
    switch (cmd) {
    case 5:
        if (len == 0 || len > 46 || h->totalLen != saveSize || !within)
            return answer(cmd, report, {}, false);
        // Sends 46 bytes whatever length was asked for; a read of the last 10 bytes is followed by
        // 36 zeros.
        return answer(cmd, report, m_save.mid(at, 46).leftJustified(46, '\0'), true);
    case 4:
        if (len != 0 || h->totalLen != saveSize || at != 0)
            return answer(cmd, report, {}, false);
        m_save.fill(char(0xFF));
        m_erased.fill(true);
        return answer(cmd, report, {}, true);
    case 2: {
        if (len == 0 || len > 46 || data.size() != len || h->totalLen != saveSize || !within
            || h->crc16 != GlobalTool::crc16Modbus(data))
            return answer(cmd, report, {}, false);
        // The whole range is checked before a byte is stored, so a refused write leaves nothing
        // half done.
        for (qsizetype i = 0; i < len; ++i)
            if (!m_erased[at + i])
                return answer(cmd, report, {}, false);
        for (qsizetype i = 0; i < len; ++i) {
            m_save[at + i] = data[i];
            m_erased[at + i] = false;
        }
        return answer(cmd, report, {}, true);
    }
    default: // 0xC3
        if (len != 0 || h->totalLen != saveSize || at < 0 || at % 4096 != 0 || at >= saveSize)
            return answer(cmd, report, {}, false);
        return answer(cmd, report, {}, true, GlobalTool::crc16Modbus(QByteArrayView(m_save).sliced(at, 4096)));
    }
}
