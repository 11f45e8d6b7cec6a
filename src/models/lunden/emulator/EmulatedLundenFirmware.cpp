// The Lunden controller's block firmware commands in its normal mode.

#include "models/lunden/emulator/EmulatedLunden.h"

LundenBootResponder &EmulatedLunden::firmware()
{
    if (!m_firmwareReady) {
        m_firmwareReady = true;
        m_firmware.addRegion(0, blockAreaSize);
        m_firmware.addRegion(imageBase, imageAreaSize);
        // 0xC1 is the update's only when it carries the parameters 0x8000
        // (see below); the restart comes as an update packet.
        m_firmware.handles = {3, 4, 7, 0xC1, 0xC3, 0xC4};
        m_firmware.bootInfo = QByteArray(8, '\0');
        m_firmware.reply = [this](const QByteArray &r) { reply(r); };
    }
    return m_firmware;
}

bool EmulatedLunden::handleFirmwareCommand(const QByteArray &report)
{
    quint8 kind = 0;
    const auto packet = LundenBootResponder::parse(report, &kind);
    // Update packets come as 81 05; the version query 0xC1 of the home
    // card has no parameters.
    if (!packet || kind != 0x05 || (packet->header.cmd == 0xC1 && packet->header.cmdParams != 0x8000))
        return false;
    return firmware().handle(packet->header, packet->payload);
}
