// The emulated SGassin's vibration tests.

#include "models/gassin/emulator/EmulatedGassin.h"

#include "device/GamepadHeader.h"

bool EmulatedGassin::noteRumbleTest(const QByteArray &report)
{
    constexpr quint16 kRumbleTest = 8;
    if (report.size() < 2 + GamepadHeader::size || quint8(report.at(0)) != 0x81 || quint8(report.at(1)) != 0x04)
        return false;
    const auto h = GamepadHeader::fromBytes(report.mid(2, GamepadHeader::size));
    if (h && h->cmd == kRumbleTest)
        m_rumbleTests.append({quint8(h->len & 0xFF), quint8(h->len >> 8)});
    return false;
}

void EmulatedGassin::sendKeyState(const QByteArray &payload)
{
    constexpr quint16 kKeys = 3;
    if (isPlugged())
        reply(answerReport(4, kKeys, 0, 0, payload));
}
