#include "models/gassin/emulator/EmulatedGassinBootloader.h"

#include "device/GlobalTool.h"
#include "update/FirmwareSegments.h"

EmulatedGassinBootloader::EmulatedGassinBootloader(const HidDeviceInfo &info, QObject *parent)
    : EmulatedHomeController(info, parent)
{
    answerPid = 0x600F;
    m_firmware.reply = [this](const QByteArray &r) { reply(r); };
    m_firmware.addRegion(0, bootAreaSize);
    m_firmware.addRegion(imageBase, imageAreaSize);
    m_firmware.addRegion(versionAddress, 32);
    m_firmware.handles = {2, 3, 4, 5, 7};
    // The version word of the firmware it came with: 1.00.
    m_firmware.setContent(versionAddress, QByteArray::fromHex("64000000"));
}

void EmulatedGassinBootloader::handleOutputReport(const QByteArray &report)
{
    quint8 kind = 0;
    const auto packet = LundenBootResponder::parse(report, &kind);
    if (packet && kind == 0x05) {
        const GamepadHeader &h = packet->header;
        if (h.cmd == 2 && !m_firmware.refused.contains(h.cmd)) {
            // The version word: kept when its CRC holds; the bootloader
            // does not answer it.
            m_firmware.packets.append(*packet);
            if (packet->payload.size() == 4 && h.offset == versionAddress
                && h.crc16 == GlobalTool::crc16Modbus(packet->payload)) {
                versionWord = *readUInt32LE(packet->payload);
                m_firmware.setContent(versionAddress, packet->payload);
            } else {
                ++m_firmware.badPackets;
            }
            return;
        }
        if (h.cmd == 5 && !m_firmware.refused.contains(h.cmd)) {
            // The version word as the flash holds it.
            m_firmware.packets.append(*packet);
            m_firmware.answer(5, h.offset, m_firmware.read(versionAddress, 4) + QByteArray(2, '\0'));
            return;
        }
        if (m_firmware.handle(h, packet->payload))
            return;
        // The bootloader refuses a command it does not know.
        if (m_firmware.refuseUnknown(h, &EmulatedHomeController::answersCommand))
            return;
    }
    EmulatedHomeController::handleOutputReport(report);
}
