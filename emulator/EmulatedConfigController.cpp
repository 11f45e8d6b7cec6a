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
constexpr int kReportSize = 64;
constexpr int kHeaderSize = 16;
} // namespace

EmulatedConfigController::EmulatedConfigController(const HidDeviceInfo &info, QObject *parent)
    : EmulatedDevice(info, parent)
{
}

void EmulatedConfigController::setBlock(const QByteArray &block)
{
    m_block = block;
    m_staged = block;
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
    if (!r.ok() || reportId != 0x81 || kind != 0x04)
        return;

    if (req.cmd == kRead) {
        QByteArray header = report.mid(2, kHeaderSize);
        header[6] = 0;
        header[7] = 0;
        req.crcOk = GlobalTool::crc16Modbus(header) == req.crc;
    } else if (req.cmd == kWrite) {
        req.payload = report.mid(2 + kHeaderSize, req.len);
        req.crcOk = req.payload.size() == req.len && GlobalTool::crc16Modbus(req.payload) == req.crc;
    } else {
        req.crcOk = true;
    }
    m_requests.append(req);

    if (m_answerLimit >= 0 && m_answered >= m_answerLimit)
        return;
    ++m_answered;
    if (m_answered == m_errorAt) {
        reply(answerReport(kRspError, req.cmd, 0, req.offset, {}));
        return;
    }

    QByteArray payload;
    bool good = req.crcOk;
    switch (req.cmd) {
    case kRead:
        good = good && qint64(req.offset) + req.len <= m_block.size() && req.len <= kReportSize - 2 - kHeaderSize;
        if (good)
            payload = m_block.mid(req.offset, req.len);
        break;
    case kWrite:
        good = good && qint64(req.offset) + req.len <= req.totalLen;
        if (good) {
            if (m_staged.size() != qsizetype(req.totalLen))
                m_staged = QByteArray(qsizetype(req.totalLen), '\0');
            m_staged.replace(req.offset, req.len, req.payload);
        }
        break;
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
    if (m_answered == m_shortAt)
        payload = payload.first(qMin<qsizetype>(payload.size(), m_shortBytes));
    reply(answerReport(kRspOk, req.cmd, req.totalLen, req.offset, payload));
}
