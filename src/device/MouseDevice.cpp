#include "device/MouseDevice.h"

#include "platform/Logging.h"

bool MouseDevice::send(const QByteArray &packet)
{
    // The packet is logged as handed over and padded only for the write.
    debugLog() << hexDump(packet);
    return writeReport(packet, reportLength, nullptr);
}
