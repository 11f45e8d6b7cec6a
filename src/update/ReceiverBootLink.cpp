/*
 * Writes update packets and plain commands through the bound receiver, and passes on only boot
 * replies long enough for the command they answer.
 */
#include "update/ReceiverBootLink.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"

bool ReceiverBootLink::sendPacket(const QByteArray &packet)
{
    const auto d = device();
    return d && d->writeFramedData(packet, false, true);
}

bool ReceiverBootLink::sendCommand(const QByteArray &bytes)
{
    const auto d = device();
    return d && d->writeFramedData(bytes, true, true);
}

void ReceiverBootLink::readReply(const QByteArray &report)
{
    if (report.size() < 18 || report.at(0) != 0 || quint8(report.at(1)) != GamepadDevice::BOOT_CMD_PACKET)
        return;
    // Low byte first: C0 00 gives 0xC0. The size check above guarantees both bytes exist.
    const quint16 answered = quint16(quint8(report.at(4)) | (quint8(report.at(5)) << 8));
    if ((answered == 0xC0 && report.size() < 62) || (answered == 8 && report.size() < 21))
        return;
    emitReply(report);
}
