/*
 * Writes one encoded macro to the keyboard's flash and binds a key to it. The constructor encodes
 * at once and keeps either the bytes or an error, so setEncoder() has to come before it. write()
 * then fixes the flash offset, which the framing callbacks put into each packet, and the outcome
 * reaches the caller through finish(). macroFlashOffset() is the separate step that finds an
 * offset for a key.
 */
#include "macro/PavlinMacroDataUpdate.h"

#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "macro/KeyboardFlashTransport.h"
#include "platform/Logging.h"

#include <QSet>

#include <algorithm>

namespace {

PavlinMacroDataUpdate::Encoder &encoderSlot()
{
    static PavlinMacroDataUpdate::Encoder encoder;
    return encoder;
}

// The 8-byte keyboard header: command, parameter, length, sum, offset.
QByteArray keyboardHeader(quint8 cmd, quint8 length, quint32 offset)
{
    ByteWriter w(8);
    w.u8(cmd);
    w.u8(0);
    w.u8(length);
    w.u8(0);
    w.u32(offset);
    return w.result();
}

} // namespace

// A key that already has a macro gets its old offset back, so the new macro replaces it. Only the
// first slotCount mappings count; nothing is returned when all slots are taken.
std::optional<quint32> macroFlashOffset(quint8 key, const QList<MacroKeyMapping> &macroMappings, int slotCount)
{
    const QList<MacroKeyMapping> kept = macroMappings.mid(0, slotCount);
    for (const MacroKeyMapping &m : kept)
        if (m.keyCode == key)
            return m.mapping;
    // Division turns any offset within a sector into that sector's number. With sectors 0 and 2 in
    // use, the loop below returns 1 * kSectorSize.
    QSet<quint32> used;
    for (const MacroKeyMapping &m : kept)
        used.insert(m.mapping / PavlinMacroDataUpdate::kSectorSize);
    for (int slot = 0; slot < slotCount; ++slot)
        if (!used.contains(quint32(slot)))
            return quint32(slot) * PavlinMacroDataUpdate::kSectorSize;
    return std::nullopt;
}

void PavlinMacroDataUpdate::setEncoder(Encoder encoder) { encoderSlot() = std::move(encoder); }
bool PavlinMacroDataUpdate::hasEncoder() { return bool(encoderSlot()); }

QByteArray PavlinMacroDataUpdate::keyAssignmentPacket(quint8 key, quint32 mapping, quint32 type)
{
    ByteWriter w(20);
    w.u8(0xA3);
    w.u8(0);
    // Counts only the three 32-bit values after the 8-byte header, which makes 20 bytes in all.
    w.u8(12);
    w.u8(0);
    // Each key has a 12-byte entry after the first 40 bytes: key 5 is at 40 + 60 = 100.
    w.u32(40 + 12 * quint32(key));
    w.u32(key);
    w.u32(mapping);
    w.u32(type);
    return w.result();
}

// The key code is clamped before it is narrowed, as 300 would otherwise wrap to 44 instead of
// ending at 255.
PavlinMacroDataUpdate::PavlinMacroDataUpdate(KeyboardFlashTransport *transport, const MacroDataModel &model,
                                             const MacroLoopSettings &loop, QObject *parent)
    : PavlinMacroDataUpdate(transport, model, loop, quint8(std::clamp(KData::shared().keyCode, 0, 255)), parent)
{
}

PavlinMacroDataUpdate::PavlinMacroDataUpdate(KeyboardFlashTransport *transport, const MacroDataModel &model,
                                             const MacroLoopSettings &loop, quint8 key, QObject *parent)
    : QObject(parent), m_transport(transport), m_key(key)
{
    if (encoderSlot())
        m_data = encoderSlot()(model, loop, key);
    else
        m_error = QStringLiteral("no macro encoder for this keyboard");
    ChunkedTransferFraming framing;
    framing.chunkSize = kChunkSize;
    framing.answerTimeoutMs = kReplyTimeoutMs;
    // The callbacks read m_offset when a packet is made, not here, so they see the value given to
    // write().
    framing.openPacket = [this] { return GlobalTool::uint32LittleEndianBytes(m_offset); };
    framing.writePacket = [this](quint32 position, QByteArrayView piece, quint32) {
        // The piece length goes into one byte, so kChunkSize must not exceed 255. The address is
        // absolute: offset 4096 and position 56 give 4152.
        return keyboardHeader(KeyboardFlashTransport::WRITE_FLASH, quint8(piece.size()), m_offset + position)
               + piece.toByteArray();
    };
    // The closing command binds the key to the macro's sector.
    framing.savePacket = [this] { return keyAssignmentPacket(m_key, m_offset, 4); };
    m_transfer.setFraming(framing);
}

PavlinMacroDataUpdate::~PavlinMacroDataUpdate() = default;

quint32 PavlinMacroDataUpdate::macroDataWriteLength() const { return m_transfer.position(); }

void PavlinMacroDataUpdate::write(quint32 offset, Completion completion)
{
    // Stored before the checks, because an early failure reports through finish() too, and then
    // the completion runs before write() returns.
    m_completion = std::move(completion);
    m_offset = offset;
    if (!m_error.isEmpty())
        return finish(false, m_error);
    if (m_data.isEmpty())
        return finish(false, QStringLiteral("the macro encodes to no bytes"));
    ConfigTransferLink *link = m_transport && m_transport->isConnected() ? m_transport->transferLink() : nullptr;
    if (!link)
        return finish(false, QStringLiteral("no keyboard connected"));
    debugLog() << "宏offset = " + QString::number(offset);
    m_transfer.setLink(link);
    // Lets the result be dropped when this object is gone by the time it arrives.
    QPointer<PavlinMacroDataUpdate> self(this);
    m_transfer.write(m_data, true, [self](const ChunkedTransfer::WriteResult &result) {
        if (!self)
            return;
        debugLog() << "macroDataWriteLength = " + QString::number(self->macroDataWriteLength());
        self->finish(result.has_value(), result.has_value() ? QString() : result.error());
    });
}

void PavlinMacroDataUpdate::finish(bool ok, const QString &error)
{
    // Emptied before the call, so one write() reports at most once and a completion set from
    // inside the callback is not wiped afterwards.
    if (auto c = std::exchange(m_completion, nullptr))
        c(ok, error);
}
