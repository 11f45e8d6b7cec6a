// The emulated SGassin's light mode commands.

#include "models/gassin/emulator/EmulatedGassin.h"

#include "device/GamepadHeader.h"

bool EmulatedGassin::handleLightCommand(const QByteArray &report)
{
    constexpr quint16 kSetMode = 0x40;
    constexpr quint16 kGetMode = 0x41;
    if (report.size() < 2 + GamepadHeader::size || quint8(report.at(0)) != 0x81 || quint8(report.at(1)) != 0x04)
        return false;
    const auto h = GamepadHeader::fromBytes(report.mid(2, GamepadHeader::size));
    if (!h)
        return false;
    m_commandLog << h->cmd;
    if (h->cmd != kSetMode && h->cmd != kGetMode)
        return false;
    if (silentCommands.contains(h->cmd))
        return true;
    // The modes 0-6; any other is refused and the light stays as it is.
    constexpr quint16 kLastMode = 6;
    if (h->cmd == kSetMode && h->cmdParams > kLastMode) {
        reply(answerReport(5, kSetMode, 0, 0, {}));
        return true;
    }
    if (h->cmd == kSetMode) {
        m_lightModeWrites << h->cmdParams;
        m_lightMode = h->cmdParams;
        reply(answerReport(4, kSetMode, 0, 0, {}));
    } else {
        reply(answerReport(4, kGetMode, 0, 0, QByteArray(1, char(m_lightMode))));
    }
    return true;
}
