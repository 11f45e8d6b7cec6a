// The SNorrow keyboard's profile-name write and accessory identify.

#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/ByteReader.h"

namespace {

constexpr quint32 kNameOffset = 4;
constexpr int kNameSize = 32;

} // namespace

// Returns true when the report was dealt with, even if refused or left unanswered, and false when
// the command is not one of these.
bool EmulatedSNorrowKeyboard::handleAccessoryCommand(const QByteArray &report)
{
    const auto p = packetOf(report);
    if (!p)
        return false;
    switch (p->cmd) {
    case 0xA4: { // the profile name field
        if (faulted(*p))
            return true;
        // The write must lie wholly within bytes 4 to 35 and carry as many bytes as it declares.
        // At offset 20, 16 bytes fit (20 + 16 = 36) and 17 do not.
        const bool inField = p->offset >= kNameOffset && p->offset + p->data.size() <= kNameOffset + kNameSize
                             && p->data.size() == p->len;
        if (!inField) {
            reply(makeReply(0x04, p->cmd, {}, p->offset));
            return true;
        }
        // Only the written bytes change; the rest of the block is put back as read.
        QByteArray block = configBlock();
        writeInto(block, p->offset, p->data);
        setConfigBlock(block);
        acknowledge(*p);
        return true;
    }
    case 0x17: { // identify: the accessory blinks; the keyboard does not answer
        ByteReader r(p->rest);
        const quint32 uuid = r.u32();
        if (r.ok())
            m_identified.append(uuid);
        return true;
    }
    default:
        return false;
    }
}
