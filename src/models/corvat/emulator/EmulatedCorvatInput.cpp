#include "models/corvat/emulator/EmulatedCorvat.h"

#include "device/GamepadHeader.h"

// A vibration test carries the amplitudes in its length field (left in the
// low byte); the key poll is command 3.
bool EmulatedCorvat::noteInputRequest(const QByteArray &report)
{
    constexpr quint16 kRumbleTest = 8;
    constexpr quint16 kKeys = 3;
    if (report.size() < 2 + GamepadHeader::size || quint8(report.at(0)) != 0x81 || quint8(report.at(1)) != 0x04)
        return false;
    const auto h = GamepadHeader::fromBytes(report.mid(2, GamepadHeader::size));
    if (!h)
        return false;
    if (h->cmd == kRumbleTest)
        m_rumbleTests.append({quint8(h->len & 0xFF), quint8(h->len >> 8)});
    if (h->cmd != kKeys || m_keyScript.isEmpty() || !isPlugged())
        return false;
    const QByteArray payload = m_keyScript.size() > 1 ? m_keyScript.takeFirst() : m_keyScript.first();
    reply(answerReport(4, kKeys, 0, 0, payload));
    return true;
}
