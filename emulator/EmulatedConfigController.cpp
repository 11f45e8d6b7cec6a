/*
 * Parses each output report into a Request, logs it, carries it out on in-memory state and replies
 * with an input report. Writes change the staging copy and a save copies that over the block, so a
 * read shows written bytes after the save. Macro regions have no staging and change at once.
 * Reports with other framing, and commands outside this protocol, go to the base class when home
 * queries are on. Fault injection runs after logging, so requests left unanswered still show in
 * the log.
 */
#include "emulator/EmulatedConfigController.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GlobalTool.h"

namespace {
constexpr quint16 kRspOk = 4;
constexpr quint16 kRspError = 5;
constexpr quint16 kWrite = 1;
constexpr quint16 kRead = 2;
constexpr quint16 kKeys = 3;
constexpr quint16 kSave = 6;
constexpr quint16 kMacroRead = 0x0102;
constexpr quint16 kMacroWrite = 0x0103;
constexpr quint16 kMacroErase = 0x0104;
constexpr quint32 kRegion = 0x1000;
constexpr int kSlots = 3;
constexpr int kRegions = 4;
constexpr int kReportSize = 64;
constexpr int kHeaderSize = 16;
} // namespace

EmulatedConfigController::EmulatedConfigController(const HidDeviceInfo &info, QObject *parent)
    : EmulatedHomeController(info, parent)
{
    // The list is flat: a region sits at slot * 4 + region, so slot 2, region 1 is entry 9. The
    // 0xFF fill makes each region count as erased from the start.
    for (int i = 0; i < kSlots * kRegions; ++i)
        m_macros.append(QByteArray(kRegion, char(0xFF)));
}

void EmulatedConfigController::setMacroRegion(int slot, int region, const QByteArray &bytes)
{
    // Starting from an erased region leaves 0xFF after short input; input beyond 0x1000 bytes is
    // cut.
    QByteArray r(kRegion, char(0xFF));
    r.replace(0, qMin<qsizetype>(bytes.size(), kRegion), bytes.first(qMin<qsizetype>(bytes.size(), kRegion)));
    m_macros[slot * kRegions + region] = r;
}

bool EmulatedConfigController::writeTotalAccepted(const Request &req) const
{
    // With field totals on, a 2-byte write into a 100-byte block may name any total from 2 to 100;
    // otherwise it must name 100.
    if (acceptsFieldTotals)
        return qsizetype(req.totalLen) <= m_block.size() && req.len <= req.totalLen;
    return qsizetype(req.totalLen) == m_block.size();
}

void EmulatedConfigController::setBlock(const QByteArray &block)
{
    // Both copies are set, so a save with no write before it leaves the block as it is.
    m_block = block;
    m_staged = block;
}

void EmulatedConfigController::setCurrentSlot(quint16 slot)
{
    QByteArray bytes(curSlotLength, '\0');
    bytes[0] = char(slot & 0xFF);
    bytes[1] = char(slot >> 8);
    // The length check (at least 18 + 2 = 20 bytes) keeps replace from growing a shorter block.
    if (m_block.size() >= qsizetype(curSlotOffset + curSlotLength))
        m_block.replace(curSlotOffset, curSlotLength, bytes);
    if (m_staged.size() >= qsizetype(curSlotOffset + curSlotLength))
        m_staged.replace(curSlotOffset, curSlotLength, bytes);
}

QByteArray EmulatedConfigController::answerReport(quint16 cmd, quint16 cmdParams, quint32 totalLen, quint32 offset,
                                                  const QByteArray &payload)
{
    ByteWriter w(kReportSize);
    w.u8(0x02);
    w.u8(0x00);
    w.u16(cmd);
    w.u16(cmdParams);
    w.u16(quint16(payload.size()));
    w.u16(GlobalTool::crc16Modbus(payload));
    w.u32(totalLen);
    w.u32(offset);
    // After the 2 report bytes and the 16-byte header, 46 payload bytes fit in a report.
    w.bytes(payload.first(qMin<qsizetype>(payload.size(), kReportSize - 2 - kHeaderSize)));
    return w.result();
}

void EmulatedConfigController::handleOutputReport(const QByteArray &report)
{
    ByteReader r(report);
    const quint8 reportId = r.u8();
    const quint8 kind = r.u8();
    Request req;
    req.cmd = r.u16();
    req.cmdParams = r.u16();
    req.len = r.u16();
    req.crc = r.u16();
    req.totalLen = r.u32();
    req.offset = r.u32();
    if (!r.ok() || reportId != 0x81 || kind != 0x04) {
        if (answersHomeQueries)
            EmulatedHomeController::handleOutputReport(report);
        return;
    }
    // The key poll is not in this list, so with home queries on the base class answers it and the
    // kKeys case below is not reached.
    if (answersHomeQueries && req.cmd != kWrite && req.cmd != kRead && req.cmd != kSave && req.cmd != kMacroRead
        && req.cmd != kMacroWrite && req.cmd != kMacroErase) {
        EmulatedHomeController::handleOutputReport(report);
        return;
    }

    if (req.cmd == kRead || req.cmd == kMacroRead) {
        // The header CRC is taken with its own field, header bytes 6-7, set to zero, so the field
        // is cleared before comparing.
        QByteArray header = report.mid(2, kHeaderSize);
        header[6] = 0;
        header[7] = 0;
        req.crcOk = GlobalTool::crc16Modbus(header) == req.crc;
    } else if (req.cmd == kWrite || req.cmd == kMacroWrite) {
        // A piece without a CRC carries 0 in its place.
        req.payload = report.mid(2 + kHeaderSize, req.len);
        // The size test catches a length the report cannot hold: len 50 in a 64-byte report yields
        // 46 bytes and fails.
        req.crcOk = req.payload.size() == req.len && (req.crc == 0 || GlobalTool::crc16Modbus(req.payload) == req.crc);
    } else {
        req.crcOk = true;
    }
    m_requests.append(req);

    // Past the limit the request is logged but not carried out, so a silent save leaves the block
    // unchanged.
    if (m_answerLimit >= 0 && m_answered >= m_answerLimit)
        return;
    ++m_answered;
    // Returns before the switch, so an injected error also leaves all stored data as it was.
    if (m_answered == m_errorAt) {
        reply(answerReport(kRspError, req.cmd, 0, req.offset, {}));
        return;
    }

    QByteArray payload;
    bool good = req.crcOk;
    switch (req.cmd) {
    case kRead:
        // The 64-bit sum cannot wrap, so an offset near 0xFFFFFFFF fails the range check instead
        // of passing as a small number.
        good = good && qint64(req.offset) + req.len <= m_block.size() && req.len <= kReportSize - 2 - kHeaderSize;
        // The current-slot read names its own 2-byte total.
        if (req.totalLen == curSlotLength)
            good = good && req.offset == curSlotOffset && req.len == curSlotLength;
        else if (readsNameTheBlock)
            good = good && qsizetype(req.totalLen) == m_block.size();
        if (good)
            payload = m_block.mid(req.offset, req.len);
        break;
    case kWrite:
        // The block keeps its size: a piece lands inside it, and only under
        // a total the device takes for that place.
        good = good && qint64(req.offset) + req.len <= m_staged.size() && writeTotalAccepted(req);
        if (good)
            m_staged.replace(req.offset, req.len, req.payload);
        break;
    case kMacroRead:
    case kMacroWrite:
    case kMacroErase: {
        const int slot = req.cmdParams & 0xFF;
        // Offset 0x2040 gives region 2 and position 0x40 within it.
        const quint32 region = req.offset / kRegion;
        const quint32 at = req.offset % kRegion;
        // These bounds must hold before m_macros is indexed below.
        good = good && slot < kSlots && region < quint32(kRegions);
        if (!good)
            break;
        QByteArray &bytes = m_macros[slot * kRegions + int(region)];
        if (req.cmd == kMacroRead) {
            good = req.len >= 1 && req.len <= 32 && at + req.len <= kRegion;
            if (good)
                payload = bytes.mid(at, req.len);
        } else if (req.cmd == kMacroErase) {
            good = at == 0 && req.len == kRegion && req.totalLen == kRegion;
            if (good) {
                bytes.fill(char(0xFF));
                ++m_erases;
            }
        } else {
            // Erased is judged by content: a step of 32 bytes of 0xFF leaves its place open to
            // another step.
            good = req.len == 32 && at % 32 == 0 && at + req.len <= kRegion
                && qint64(req.offset) + req.len <= req.totalLen
                && bytes.mid(at, req.len).count(char(0xFF)) == req.len;
            if (good)
                bytes.replace(at, req.len, req.payload);
        }
        break;
    }
    case kSave:
        ++m_saves;
        m_block = m_staged;
        break;
    case kKeys:
        payload = m_keyReport;
        break;
    default:
        break;
    }
    if (!good) {
        reply(answerReport(kRspError, req.cmd, 0, req.offset, {}));
        return;
    }
    // Refused requests have already returned, so just good answers change length. The header
    // length and CRC are computed from the changed payload and stay consistent with it.
    if (m_answered == m_shortAt && m_lengthen)
        payload.resize(qBound(0, m_shortBytes, kReportSize - 2 - kHeaderSize), '\0');
    else if (m_answered == m_shortAt)
        payload = payload.first(qMin<qsizetype>(payload.size(), m_shortBytes));
    reply(answerReport(kRspOk, req.cmd, req.totalLen, req.offset, payload));
}
