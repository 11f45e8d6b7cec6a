// The SNorrow keyboard's macro flash and the key-binding write of its
// configuration block.

#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/ByteReader.h"

void EmulatedSNorrowKeyboard::setMacroSlot(quint32 offset, const QByteArray &record)
{
    if (offset + record.size() <= quint32(m_flash.size()))
        m_flash.replace(offset, record.size(), record);
}

bool EmulatedSNorrowKeyboard::handleMacroCommand(const QByteArray &report)
{
    const auto p = packetOf(report);
    if (!p)
        return false;
    switch (p->cmd) {
    case 0x05: { // erase the slot at the payload's address
        if (faulted(*p))
            return true;
        const quint32 at = ByteReader(p->rest).u32();
        if (at % macroSlotSize != 0 || at >= quint32(m_flash.size()))
            return refusePacket(*p);
        m_flash.replace(at, macroSlotSize, QByteArray(macroSlotSize, '\xFF'));
        ++m_macroErases;
        acknowledge(*p);
        return true;
    }
    case 0x06: // macro flash write
        if (faulted(*p))
            return true;
        if (p->data.size() != p->len || !fits(m_flash, p->offset, p->len))
            return refusePacket(*p);
        // Programming only clears bits: bytes not erased take only the same
        // bytes again (a resent chunk); anything else needs the erase first.
        for (qsizetype i = 0; i < p->data.size(); ++i) {
            const quint8 old = quint8(m_flash[p->offset + i]);
            if (old != 0xFF && old != quint8(p->data[i]))
                return refusePacket(*p);
        }
        writeInto(m_flash, p->offset, p->data);
        acknowledge(*p);
        return true;
    case 0x07: // macro flash read
        if (faulted(*p))
            return true;
        if (!fits(m_flash, p->offset, p->len))
            return refusePacket(*p);
        acknowledge(*p, readFrom(m_flash, p->offset, p->len));
        return true;
    case 0xA3: { // a key binding: its address in the configuration block, then 12 bytes
        if (faulted(*p))
            return true;
        ByteReader r(p->rest);
        const quint32 at = m_bindingAddressInHeader ? p->offset : r.u32();
        const QByteArray mapping = m_bindingAddressInHeader ? p->data : r.bytes(12);
        if (!r.ok() || p->len != 12 || mapping.size() != 12 || quint64(at) + 12 > 1532)
            return refusePacket(*p);
        QByteArray config = configBlock();
        writeInto(config, at, mapping);
        setConfigBlock(config);
        acknowledge(*p);
        return true;
    }
    default:
        return false;
    }
}
