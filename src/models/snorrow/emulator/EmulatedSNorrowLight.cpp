// The SNorrow keyboard's light settings written into its configuration
// block: the effect records and current effect (0xA6) and the per-key
// lighting switch (0xA8).

#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

bool EmulatedSNorrowKeyboard::handleLightCommand(const QByteArray &report)
{
    const auto p = packetOf(report);
    if (!p || (p->cmd != 0xA6 && p->cmd != 0xA8))
        return false;
    if (faulted(*p))
        return true;
    QByteArray block = configBlock();
    const qint64 end = qint64(p->offset) + p->len;
    if (p->len == 0 || p->data.size() < p->len || end > block.size()) {
        reply(makeReply(0x04, p->cmd, {}, p->offset));
        return true;
    }
    block.replace(qsizetype(p->offset), p->len, p->data);
    setConfigBlock(block);
    m_lightWrites.append(*p);
    acknowledge(*p);
    return true;
}
