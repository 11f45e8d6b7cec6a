// The SGassin controller's block firmware commands in its normal mode.

#include "models/gassin/emulator/EmulatedGassin.h"

LundenBootResponder &EmulatedGassin::firmware()
{
    if (!m_firmwareReady) {
        m_firmwareReady = true;
        m_firmware.addRegion(0, bootAreaSize);
        m_firmware.addRegion(imageBase, imageAreaSize);
        m_firmware.handles = {3, 4, 7, 0xC1, 0xC3, 0xC4};
        m_firmware.bootInfo = QByteArray(8, '\0');
        m_firmware.reply = [this](const QByteArray &r) { reply(r); };
    }
    return m_firmware;
}

bool EmulatedGassin::handleFirmwareCommand(const QByteArray &report)
{
    quint8 kind = 0;
    const auto packet = LundenBootResponder::parse(report, &kind);
    if (!packet || kind != 0x05 || (packet->header.cmd == 0xC1 && packet->header.cmdParams != 0x8000))
        return false;
    return firmware().handle(packet->header, packet->payload);
}
