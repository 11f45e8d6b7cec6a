#include "macro/PavlinMacroDataUpdate.h"

#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "macro/KeyboardFlashTransport.h"
#include "platform/Logging.h"

#include <QSet>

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

std::optional<quint32> macroFlashOffset(quint8 key, const QList<MacroKeyMapping> &macroMappings, int slotCount)
{
    const QList<MacroKeyMapping> kept = macroMappings.mid(0, slotCount);
    for (const MacroKeyMapping &m : kept)
        if (m.keyCode == key)
            return m.mapping;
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

PavlinMacroDataUpdate::PavlinMacroDataUpdate(KeyboardFlashTransport *transport, const MacroDataModel &model,
                                             const MacroLoopSettings &loop, QObject *parent)
    : QObject(parent), m_transport(transport)
{
    if (encoderSlot())
        m_data = encoderSlot()(model, loop);
    else
        m_error = QStringLiteral("no macro encoder for this keyboard");
    ChunkedTransferFraming framing;
    framing.chunkSize = kChunkSize;
    framing.answerTimeoutMs = kReplyTimeoutMs;
    framing.openPacket = [this] { return GlobalTool::uint32LittleEndianBytes(m_offset); };
    framing.writePacket = [this](quint32 position, QByteArrayView piece, quint32) {
        return keyboardHeader(KeyboardFlashTransport::WRITE_FLASH, quint8(piece.size()), m_offset + position)
               + piece.toByteArray();
    };
    // The closing command tells the keyboard where the macro lies; its
    // keyboard header carries the command, the length 4 and the offset.
    framing.savePacket = [this] { return keyboardHeader(KeyboardFlashTransport::WRITE_DATA, 4, m_offset); };
    m_transfer.setFraming(framing);
}

PavlinMacroDataUpdate::~PavlinMacroDataUpdate() = default;

quint32 PavlinMacroDataUpdate::macroDataWriteLength() const { return m_transfer.position(); }

void PavlinMacroDataUpdate::write(quint32 offset, Completion completion)
{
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
    if (auto c = std::exchange(m_completion, nullptr))
        c(ok, error);
}
