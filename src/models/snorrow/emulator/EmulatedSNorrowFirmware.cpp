/*
 * Passes a report to the update flash behind the first prefix it starts with; a match counts as
 * handled even when the flash answers nothing.
 */
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

bool EmulatedSNorrowKeyboard::handleFirmwarePacket(const QByteArray &report)
{
    for (const QByteArray &prefix : std::as_const(m_firmwarePrefixes)) {
        if (!report.startsWith(prefix))
            continue;
        for (const QByteArray &answer : m_firmware.handle(report.mid(prefix.size())))
            reply(answer);
        return true;
    }
    return false;
}
