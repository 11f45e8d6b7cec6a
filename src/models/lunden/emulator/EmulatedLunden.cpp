#include "models/lunden/emulator/EmulatedLunden.h"

#include "device/ByteReader.h"
#include "device/CustomConfigRecord.h"
#include "device/GamepadHeader.h"
#include "device/RecordMacroFunRecord.h"

EmulatedLunden::EmulatedLunden(const HidDeviceInfo &info, QObject *parent)
    : EmulatedConfigController(info, parent)
{
    answersHomeQueries = true;
    refusesUnknownCommands = true;
    readsNameTheBlock = true;
    answerPid = 0x6009;
    setBlock(defaultBlock());
}

void EmulatedLunden::handleOutputReport(const QByteArray &report)
{
    if (handleProfileRequest(report) || handleFirmwareCommand(report))
        return;
    EmulatedConfigController::handleOutputReport(report);
}

QByteArray EmulatedLunden::defaultBlock()
{
    CustomConfigRecord c = CustomConfigRecord::defaultRecord(GamepadMode::switchMode);
    const char *names[] = {"FPS", "Racing", "Fighting"};
    for (int s = 0; s < CustomConfigRecord::slotCount; ++s) {
        c.flag[s] = recordTag;
        c.fileName[s] = ConfigFileName::fromText(QString::fromLatin1(names[s]));
    }
    // Something to tell the slots apart beyond their names.
    c.joystick[1].range[0] = ActionRange{30, 120};
    c.trigger[2].range[1] = ActionRange{10, 200};
    QByteArray block = c.toBytes();
    block.resize(blockSize, '\0');
    return block;
}

// The set-platform request (0x14, the platform in the command parameters)
// and the slot-data request (0x0D) are acknowledged with the response
// command and the request's command in the parameters; both may be left
// unanswered (silentCommands) or refused (errorProfileCommands).
bool EmulatedLunden::handleProfileRequest(const QByteArray &report)
{
    constexpr quint16 kSetPlatform = 0x14;
    constexpr quint16 kReadSlotData = 0x0D;
    if (report.size() < 2 + GamepadHeader::size || quint8(report.at(0)) != 0x81 || quint8(report.at(1)) != 0x04)
        return false;
    const auto h = GamepadHeader::fromBytes(report.mid(2, GamepadHeader::size));
    if (!h || (h->cmd != kSetPlatform && h->cmd != kReadSlotData))
        return false;
    if (silentCommands.contains(h->cmd))
        return true;
    if (errorProfileCommands.contains(h->cmd)) {
        reply(answerReport(5, h->cmd, 0, 0, {}));
        return true;
    }
    if (h->cmd == kSetPlatform)
        m_configPlatform = h->cmdParams;
    else
        ++m_slotDataRequests;
    reply(answerReport(4, h->cmd, 0, 0, {}));
    return true;
}
