#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

bool EmulatedSNorrowKeyboard::handleFirmwarePacket(const QByteArray &report)
{
    if (!report.startsWith(QByteArray::fromHex("8105")))
        return false;
    for (const QByteArray &answer : m_firmware.handle(report.mid(2)))
        reply(answer);
    return true;
}
