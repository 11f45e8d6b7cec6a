#include "models/gassin/emulator/EmulatedGassin.h"

#include "gamepad/ConfigCodec.h"
#include "models/gassin/SGassinModel.h"

EmulatedGassin::EmulatedGassin(const HidDeviceInfo &info, QObject *parent) : EmulatedConfigController(info, parent)
{
    answersHomeQueries = true;
    refusesUnknownCommands = true;
    readsNameTheBlock = true;
    answerPid = 0x600F;
    workMode = 2;
    setBlock(defaultBlock());
}

QByteArray EmulatedGassin::defaultBlock()
{
    QList<SGassinSlotModel> slotList;
    const char *names[] = {"Shooter", "Drive", "Arena"};
    for (int s = 0; s < SGassinModel::slotCount; ++s) {
        SGassinSlotModel slot = SGassinSlotModel::defaultModel();
        slot.flag = ConfigCodec::kValidTag;
        slot.curSlot = 1;
        slot.fileName = ConfigFileName::fromText(QString::fromLatin1(names[s]));
        slotList << slot;
    }
    return *SGassinModel::fromSlots(slotList).toBytes();
}

void EmulatedGassin::handleOutputReport(const QByteArray &report)
{
    if (handleFirmwareCommand(report))
        return;
    if (handleProfileCommand(report) || handleLightCommand(report) || noteRumbleTest(report))
        return;
    EmulatedConfigController::handleOutputReport(report);
}
