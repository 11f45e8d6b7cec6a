/*
 * Plays a controller or its receiver, leaving ordinary requests to the base class until a raw
 * report switches it to a bootloader model. Output reports are tested in a fixed order: bootloader
 * entry, the receiver's version request, bootloader packets, then the base class. Erase, write and
 * record write share one sparse map of flash bytes, so an address must be erased before it can be
 * written. The restart command takes the version from that map and ends bootloader mode. A packet
 * counter and the fault settings decide whether and how a packet is answered.
 */
#include "models/plinket/emulator/EmulatedPlinket.h"

#include "device/CustomConfigRecord.h"
#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "device/RecordMacroFunRecord.h"

EmulatedPlinket::EmulatedPlinket(const HidDeviceInfo &info, Kind kind, QObject *parent)
    : EmulatedConfigController(info, parent), m_kind(kind)
{
    answersHomeQueries = true;
    refusesUnknownCommands = true;
    answerPid = kind == Kind::Controller ? 0x600B : 0x600C;
    if (kind == Kind::Receiver)
        restartMs = -1;
    setBlock(defaultBlock());
}

QByteArray EmulatedPlinket::defaultBlock()
{
    CustomConfigRecord c = CustomConfigRecord::defaultRecord(GamepadMode::xinputMode);
    const char *names[] = {"Arcade", "Fight", "Retro"};
    for (int s = 0; s < CustomConfigRecord::slotCount; ++s) {
        c.flag[s] = recordTag;
        c.fileName[s] = ConfigFileName::fromText(QString::fromLatin1(names[s]));
    }
    c.gamepadMode = quint16(GamepadMode::xinputMode);
    QByteArray block = c.toBytes();
    // Fills the block up to its full 2348 bytes with zeros when the serialised record is shorter.
    block.resize(blockSize, '\0');
    return block;
}

// All or nothing: one byte that was never erased makes the whole result empty, so callers compare
// the size before using it.
QByteArray EmulatedPlinket::flash(quint32 address, qsizetype length) const
{
    QByteArray out;
    for (qsizetype i = 0; i < length; ++i) {
        const auto it = m_flash.constFind(address + quint32(i));
        if (it == m_flash.cend())
            return {};
        out.append(char(*it));
    }
    return out;
}

void EmulatedPlinket::handleOutputReport(const QByteArray &report)
{
    if (report.size() >= 3 && quint8(report.at(0)) == 0x81 && quint8(report.at(1)) == 0x00
        && quint8(report.at(2)) == 0x50) {
        m_boot = true;
        return;
    }
    // The receiver's version request 81 05 00 21 00 00: 02 22, version,
    // beta (u16), two bytes, product id.
    if (!m_boot && m_kind == Kind::Receiver && report.startsWith(QByteArray::fromHex("810500210000"))) {
        ByteWriter w(64);
        w.u8(0x02);
        w.u8(0x22);
        w.u16(quint16(version));
        w.u16(quint16(beta));
        w.u16(0);
        w.u16(versionPid);
        reply(w.result());
        return;
    }
    // In bootloader mode a report that does not start with 05 is dropped here, so the base class
    // never answers configuration requests until the restart.
    if (m_boot) {
        if (!report.isEmpty() && quint8(report.at(0)) == 0x05)
            handleBootPacket(report);
        return;
    }
    EmulatedConfigController::handleOutputReport(report);
}

bool EmulatedPlinket::refuseRequest(const QByteArray &report)
{
    if (m_boot)
        return requestKind(report).has_value();
    return EmulatedConfigController::refuseRequest(report);
}

bool EmulatedPlinket::writeTotalAccepted(const Request &req) const
{
    // The special-feature writes name 2768 as their total.
    return EmulatedConfigController::writeTotalAccepted(req) || req.totalLen == featureWriteTotal;
}

void EmulatedPlinket::restart()
{
    m_boot = false;
    ++m_restarts;
    // The record is little endian: bytes 34 12 05 00 give version 0x1234 and beta 5. If its four
    // bytes were never erased, the previous version and beta stay. Erased but unwritten bytes read
    // as version 0xFFFF and beta 0xFF.
    const QByteArray record = flash(versionRecordAddress, 4);
    if (record.size() == 4) {
        const quint32 v = quint32(quint8(record.at(0))) | quint32(quint8(record.at(1))) << 8
                          | quint32(quint8(record.at(2))) << 16 | quint32(quint8(record.at(3))) << 24;
        version = int(v & 0xFFFF);
        beta = int((v >> 16) & 0xFF);
    }
    if (restartMs >= 0)
        reenumerate(info(), restartMs);
}

void EmulatedPlinket::handleBootPacket(const QByteArray &report)
{
    ByteReader r(report);
    r.u8();
    const quint16 cmd = r.u16();
    r.u16();
    const quint16 len = r.u16();
    const quint16 crc = r.u16();
    const quint32 totalLen = r.u32();
    const quint32 offset = r.u32();
    // The fields read above take 1 + 2 + 2 + 2 + 2 + 4 + 4 = 17 bytes, so the payload starts at
    // 17. A report shorter than its length field promises yields a shorter payload, which the
    // write commands detect by size.
    const QByteArray payload = report.mid(17, len);
    m_bootCommands.append(cmd);
    // Counted from 1 and before any silence is decided, so packets that get no answer also use up
    // a number in the fault settings.
    const int number = ++m_bootPackets;
    if (bootAnswerLimit >= 0 && number > bootAnswerLimit)
        return;

    QByteArray answer;
    bool good = true;
    switch (cmd) {
    case 8: {
        ByteWriter w(4);
        w.u16(bootPid);
        w.u16(0);
        answer = w.result();
        break;
    }
    case 4:
        // An erase above the limit changes nothing, because the loop condition tests the flag
        // first.
        good = totalLen <= flashSize;
        for (quint32 i = 0; good && i < totalLen; ++i)
            m_flash[offset + i] = 0xFF;
        break;
    case 3:
    case 2:
        // The whole range is checked before the first byte is stored, so a refused write leaves
        // the flash as it was. Writing the same address twice fails unless the earlier byte was
        // 0xFF.
        good = payload.size() == len && GlobalTool::crc16Modbus(payload) == crc;
        for (qsizetype i = 0; good && i < payload.size(); ++i) {
            const auto it = m_flash.constFind(offset + quint32(i));
            good = it != m_flash.cend() && *it == 0xFF;
        }
        if (good)
            for (qsizetype i = 0; i < payload.size(); ++i)
                m_flash[offset + quint32(i)] = quint8(payload.at(i));
        break;
    case 5: {
        // The version area read: version, beta, one byte, product id.
        ByteWriter w(6);
        w.u16(quint16(version));
        w.u8(quint8(beta));
        w.u8(0);
        w.u16(bootPid);
        answer = w.result();
        break;
    }
    case 7:
        // Leaves before the reply is built, which is why a restart is never acknowledged.
        return restart();
    default:
        good = false;
        break;
    }
    if (!good)
        return; // a bootloader that cannot carry a command out stays silent
    if (int(cmd) == bootUnacknowledged)
        return;
    // The controller's version record goes unanswered.
    if (cmd == 2 && m_kind == Kind::Controller && offset == versionRecordAddress)
        return;
    // The substituted command always differs from the real one: a write is answered as 4, anything
    // else as 3.
    const quint16 named = number == bootOtherCommandAt ? quint16(cmd == 3 ? 4 : 3) : cmd;
    ByteWriter w(64);
    w.u8(0x02);
    w.u8(0x00);
    w.u16(0);
    w.u16(named);
    w.u16(quint16(answer.size()));
    w.u16(answer.isEmpty() ? 0 : GlobalTool::crc16Modbus(answer));
    w.u32(totalLen);
    w.u32(offset);
    w.bytes(answer);
    QByteArray out = w.result();
    out.resize(64, '\0');
    // Cut only after the padding to 64 bytes, so the reply is exactly 12 bytes long.
    if (number == bootShortAt)
        out.truncate(12);
    reply(out);
}
