// The Lunden controller's block firmware commands in its normal mode.

#include "models/lunden/emulator/EmulatedLunden.h"

bool EmulatedLunden::handleFirmwareCommand(const QByteArray &)
{
    return false;
}
