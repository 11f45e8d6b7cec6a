#include "models/gassin/emulator/EmulatedGassin.h"

#include "device/GamepadHeader.h"

bool EmulatedGassin::handleProfileCommand(const QByteArray &report)
{
    constexpr quint16 kKeyPoll = 0x03;
    constexpr quint16 kReadSlotData = 0x0D;
    constexpr quint16 kSetPlatform = 0x14;
    constexpr quint16 kSelectSlot = 0x15;
    if (report.size() < 2 + GamepadHeader::size || quint8(report.at(0)) != 0x81 || quint8(report.at(1)) != 0x04)
        return false;
    const auto h = GamepadHeader::fromBytes(report.mid(2, GamepadHeader::size));
    if (!h)
        return false;
    if (h->cmd == kKeyPoll && !m_keyScript.isEmpty()) {
        ++m_keyPolls;
        const QByteArray payload = m_keyScript.size() > 1 ? m_keyScript.takeFirst() : m_keyScript.first();
        reply(answerReport(4, kKeyPoll, 0, 0, payload));
        return true;
    }
    if (h->cmd == kKeyPoll) {
        ++m_keyPolls;
        return false;
    }
    if (h->cmd != kReadSlotData && h->cmd != kSetPlatform && h->cmd != kSelectSlot)
        return false;
    m_profileCommands.append(h->cmd);
    if (h->cmd == kSetPlatform)
        m_configPlatform = h->cmdParams;
    if (h->cmd == kSelectSlot) {
        // Taken without an answer: the slot becomes the controller's
        // current one, as the current-slot read then says. A slot it does
        // not have changes nothing.
        if (ignoresSlotSelect || h->cmdParams > 2)
            return true;
        m_selectedSlot = h->cmdParams;
        setCurrentSlot(h->cmdParams);
        return true;
    }
    if (!silentCommands.contains(h->cmd))
        reply(answerReport(4, h->cmd, 0, 0, {}));
    return true;
}
