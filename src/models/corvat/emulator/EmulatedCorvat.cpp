#include "models/corvat/emulator/EmulatedCorvat.h"

#include "device/GamepadHeader.h"
#include "device/RecordMacroFunRecord.h"
#include "models/corvat/CorvatModel.h"

EmulatedCorvat::EmulatedCorvat(const HidDeviceInfo &info, QObject *parent) : EmulatedConfigController(info, parent)
{
    answersHomeQueries = true;
    // A field or a macro bind table is written with its own length as the total.
    acceptsFieldTotals = true;
    refusesUnknownCommands = true;
    answerPid = 0x6012;
    edition = 1;
    setBlock(defaultBlock());
}

QByteArray EmulatedCorvat::defaultBlock()
{
    QList<CorvatSlotModel> slotList;
    const char *names[] = {"Shooter", "Drive", "Arena"};
    for (int s = 0; s < CorvatModel::slotCount; ++s) {
        CorvatSlotModel slot = CorvatSlotModel::defaultModel();
        slot.flag = recordTag;
        slot.gamepadMode = 3;
        slot.curSlot = 1;
        slot.fileName = ConfigFileName::fromText(QString::fromLatin1(names[s]));
        slotList << slot;
    }
    // Something to tell the slots apart beyond their names.
    slotList[1].joystick.range[0] = ActionRange{30, 120};
    slotList[2].trigger.range[1] = ActionRange{10, 200};
    return *CorvatModel::fromSlots(slotList).toBytes();
}

// The set-platform request carries the platform in its command parameters
// and is acknowledged with the response command and 0x14 in the parameters.
void EmulatedCorvat::handleOutputReport(const QByteArray &report)
{
    constexpr quint16 kSetPlatform = 0x14;
    if (handleLightCommand(report))
        return;
    if (noteInputRequest(report))
        return;
    if (report.size() >= 2 + GamepadHeader::size && quint8(report.at(0)) == 0x81 && quint8(report.at(1)) == 0x04) {
        const auto h = GamepadHeader::fromBytes(report.mid(2, GamepadHeader::size));
        if (h && h->cmd == kSetPlatform) {
            if (silentCommands.contains(kSetPlatform))
                return;
            ++m_platformRequests;
            m_configPlatform = h->cmdParams;
            reply(answerReport(4, kSetPlatform, 0, 0, {}));
            return;
        }
    }
    EmulatedConfigController::handleOutputReport(report);
}

