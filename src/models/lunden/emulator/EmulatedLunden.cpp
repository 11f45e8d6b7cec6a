#include "models/lunden/emulator/EmulatedLunden.h"

EmulatedLunden::EmulatedLunden(const HidDeviceInfo &info, QObject *parent)
    : EmulatedConfigController(info, parent)
{
    answersHomeQueries = true;
    answerPid = 0x6009;
    setBlock(QByteArray(blockSize, '\0'));
}

void EmulatedLunden::handleOutputReport(const QByteArray &report)
{
    if (handleProfileRequest(report) || handleFirmwareCommand(report))
        return;
    EmulatedConfigController::handleOutputReport(report);
}

bool EmulatedLunden::handleProfileRequest(const QByteArray &)
{
    return false;
}
