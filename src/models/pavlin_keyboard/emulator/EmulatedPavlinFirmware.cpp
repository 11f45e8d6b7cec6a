#include "models/pavlin_keyboard/emulator/EmulatedPavlinFirmware.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

bool EmulatedPavlinBootFlash::isBootPacket(const QByteArray &report)
{
    return report.size() >= 2 && quint8(report.at(0)) == 0x81 && (report.at(1) == 5 || report.at(1) == 6);
}

void EmulatedPavlinBootFlash::setFlash(quint32 offset, const QByteArray &content)
{
    if (offset >= quint64(m_flash.size()))
        return;
    const qsizetype n = std::min<qsizetype>(content.size(), m_flash.size() - offset);
    m_flash.replace(offset, n, content.first(n));
}

QByteArray EmulatedPavlinBootFlash::answer(quint8 kind, quint16 command, quint32 offset, const QByteArray &value,
                                           quint16 status) const
{
    GamepadHeader header;
    header.cmd = status;
    header.cmdParams = command;
    header.len = quint16(value.size());
    header.crc16 = value.isEmpty() ? 0 : GlobalTool::crc16Modbus(value);
    header.offset = offset;
    QByteArray report = QByteArray(1, char(0x81)) + char(kind) + header.toBytes() + value;
    return report.leftJustified(64, '\0', true);
}

QList<QByteArray> EmulatedPavlinBootFlash::handle(const QByteArray &report)
{
    if (!isBootPacket(report))
        return {};
    const quint8 kind = quint8(report.at(1));
    ByteReader r(QByteArrayView(report).sliced(2));
    const GamepadHeader header = GamepadHeader::read(r);
    if (!r.ok()) {
        ++m_badPackets;
        return {};
    }
    const quint16 cmd = header.cmd;
    const quint32 offset = header.offset;
    m_commands.append(cmd);
    m_kinds.insert(kind);
    const auto done = [&](const QByteArray &value = {}) { return QList<QByteArray>{answer(kind, cmd, offset, value)}; };
    const auto refuse = [&] {
        ++m_badPackets;
        return QList<QByteArray>{answer(kind, cmd, offset, {}, refusedStatus)};
    };
    if (m_refused.contains(cmd))
        return refuse();
    switch (cmd) {
    case 0xC1:
        if (m_startPid) {
            ByteWriter w;
            w.u16(*m_startPid);
            return {answer(kind, 8, offset, w.result())};
        }
        return done();
    case 0xC3: {
        const QByteArray payload = r.bytes(header.len);
        ByteReader p(payload);
        const quint32 blockOffset = p.u32();
        const quint32 blockLength = p.u32();
        if (!r.ok() || !p.ok() || header.len != 12 || header.crc16 != GlobalTool::crc16Modbus(payload)
            || quint64(blockOffset) + blockLength > quint64(m_flash.size()))
            return refuse();
        ByteWriter w;
        w.u16(GlobalTool::crc16Modbus(GlobalTool::clampedSubdata(m_flash, blockOffset, blockLength)));
        return done(w.result());
    }
    case 4: {
        if (offset % blockSize != 0 || offset >= quint64(m_flash.size()))
            return refuse();
        const qsizetype n = std::min<qsizetype>(blockSize, m_flash.size() - offset);
        m_flash.replace(offset, n, QByteArray(n, char(0xFF)));
        return done();
    }
    case 3: {
        const QByteArray data = r.bytes(header.len);
        if (!r.ok() || data.isEmpty() || data.size() > 46 || header.crc16 != GlobalTool::crc16Modbus(data)
            || quint64(offset) + data.size() > quint64(m_flash.size()))
            return refuse();
        // Programming only clears bits: the bytes a cell already holds (a
        // resent packet) are harmless, anything else needs an erase.
        for (qsizetype i = 0; i < data.size(); ++i) {
            const quint8 old = quint8(m_flash[offset + i]);
            if (old != 0xFF && old != quint8(data[i]))
                return refuse();
        }
        const auto covers = [&](std::optional<quint32> at) {
            return at && *at >= offset && *at < offset + quint32(data.size());
        };
        if (covers(m_loseAt)) {
            m_loseAt.reset();
            return done();
        }
        m_flash.replace(offset, data.size(), data);
        if (covers(m_stuck))
            m_flash[*m_stuck] = char(0xFF);
        return done();
    }
    case 0xC4: {
        const QByteArray payload = r.bytes(8);
        ByteReader p(payload);
        const quint32 length = p.u32();
        const quint32 version = p.u32();
        if (!r.ok() || !p.ok() || header.len != 28 || header.totalLen != 28
            || header.crc16 != GlobalTool::crc16Modbus(payload))
            return refuse();
        m_saved = {length, version};
        return done();
    }
    case 7:
        m_finished = true;
        return {};
    default:
        // A command the boot loader does not know.
        return refuse();
    }
}
