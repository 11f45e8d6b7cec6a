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
        out.append(it == m_sectors.constEnd() ? char(0xFF) : it->at(at % kSectorSize));
    }
    return out;
}

void EmulatedMacroKeyboard::ack(quint8 cmd)
{
    QByteArray r(64, '\0');
    r[0] = char(0x81);
    r[1] = char(0x00);
    r[2] = char(0x03); // done
    r[3] = char(cmd);
    reply(r);
}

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
        m_sectors.insert(sector, QByteArray(kSectorSize, char(0xFF)));
        m_erased.append(sector);
        ack(cmd);
        break;
    }
    case 0x06: {
        if (m_ignoreWrites)
            return;
        const int len = quint8(report.at(4));
        const quint32 offset = qFromLittleEndian<quint32>(b + 6);
        const QByteArray data = report.mid(10, len);
        for (int i = 0; i < data.size(); ++i) {
            const quint32 at = offset + quint32(i);
            auto it = m_sectors.find(at / kSectorSize);
            if (it == m_sectors.end()) {
                ++m_badWrites;
                continue;
            }
            (*it)[at % kSectorSize] = data.at(i);
        }
        ack(cmd);
        break;
    }
    case 0x01:
    case 0xA3:
        ack(cmd);
        break;
    case 0x08:
        m_keyReporting = report.at(3) != 0;
        break;
    default:
        break;
    }
}
