#include "models/corvat/emulator/EmulatedCorvatBootloader.h"

#include "device/ByteReader.h"
#include "device/GlobalTool.h"
#include "update/FirmwareSegments.h"

EmulatedCorvatBootloader::EmulatedCorvatBootloader(const HidDeviceInfo &info, Kind kind, QObject *parent)
    : EmulatedHomeController(info, parent), m_kind(kind)
{
    m_firmware.reply = [this](const QByteArray &r) {
        // The adapter hands the controller's answer on as kind 06.
        QByteArray out = r;
        if (behindAdapter && out.size() > 1)
            out[1] = char(0x06);
        reply(out);
    };
    switch (kind) {
    case Kind::Controller:
    case Kind::Receiver:
        m_firmware.addRegion(0, flashSize);
        m_firmware.handles = {3, 4, 7, 8, 0xC1, 0xC2, 0xC3, 0xC4};
        m_firmware.productId = kind == Kind::Controller ? 0x6012 : 0x6013;
        break;
    case Kind::Boot:
        m_firmware.addRegion(imageBase, flashSize);
        m_firmware.handles = {2, 3, 4, 5, 7};
        break;
    }
}

bool EmulatedCorvatBootloader::handleOwn(const QByteArray &report, const LundenBootResponder::Packet &packet)
{
    const GamepadHeader &h = packet.header;
    if (!m_firmware.handles.contains(h.cmd))
        return false;
    if (m_firmware.refused.contains(h.cmd))
        return false; // the responder refuses it
    if (h.cmd == 0xC4 && h.len == 8) {
        // The end of the image: 16 bytes behind a header that says 8.
        const qsizetype at = (quint8(report[0]) == 0x81 ? 2 : 1) + GamepadHeader::size;
        const QByteArray block = GlobalTool::clampedSubdata(report, at, 16);
        m_firmware.packets.append({h, block});
        if (block.size() != 16 || h.totalLen != 8 || h.crc16 != GlobalTool::crc16Modbus(block)) {
            ++m_firmware.badPackets;
            m_firmware.answer(h.cmd, h.offset, {}, LundenBootResponder::refusedStatus);
            return true;
        }
        endOfImage = block;
        m_firmware.answer(endsWithC2 ? 0xC2 : 0xC4, h.offset);
        return true;
    }
    if (h.cmd == 2 && m_kind == Kind::Boot) {
        m_firmware.packets.append(packet);
        if (packet.payload.size() == 4 && h.crc16 == GlobalTool::crc16Modbus(packet.payload))
            versionWord = *readUInt32LE(packet.payload);
        else
            ++m_firmware.badPackets;
        return true;
    }
    if (h.cmd == 0xC3 && packet.payload.size() == 20 && acceptsAnyCheck) {
        m_firmware.packets.append(packet);
        ByteReader r(packet.payload);
        r.skip(12);
        m_firmware.checksumAccepted = r.u32();
        m_firmware.answer(h.cmd, h.offset);
        return true;
    }
    return false;
}

void EmulatedCorvatBootloader::handleOutputReport(const QByteArray &report)
{
    quint8 kind = 0;
    const auto packet = LundenBootResponder::parse(report, &kind);
    if (packet && kind == (behindAdapter ? 0x06 : 0x05)) {
        if (handleOwn(report, *packet))
            return;
        if (m_firmware.handle(packet->header, packet->payload))
            return;
        // The bootloader refuses a command it does not know.
        if (m_kind == Kind::Boot
            && m_firmware.refuseUnknown(packet->header, &EmulatedHomeController::answersCommand))
            return;
    }
    EmulatedHomeController::handleOutputReport(report);
}
