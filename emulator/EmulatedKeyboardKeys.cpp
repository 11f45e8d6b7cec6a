/*
 * Stores the 12-byte entry of command 0xA0 in the configuration block and answers it; for other
 * commands it returns false, so the caller carries on.
 */
#include "emulator/EmulatedKeyboard.h"

namespace {
constexpr quint8 kAck = 0x03, kError = 0x04;
}

bool EmulatedKeyboard::handleKeyCommand(quint8 cmd, quint32 offset, const QByteArray &data)
{
    if (cmd != 0xA0)
        return false;
    if (data.size() != 12 || offset + 12 > quint32(m_config.size())) {
        reply(makeReply(kError, cmd, {}, offset));
        return true;
    }
    writeInto(m_config, offset, data);
    reply(makeReply(kAck, cmd, {}, offset));
    return true;
}
