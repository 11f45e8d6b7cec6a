#include "macro/PavlinMacroDataUpdate.h"

#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "macro/KeyboardFlashTransport.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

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
    if (transport) {
        connect(transport, &KeyboardFlashTransport::eraseCompleted, this, &PavlinMacroDataUpdate::onErased);
        connect(transport, &KeyboardFlashTransport::writeAcknowledged, this, &PavlinMacroDataUpdate::onAck);
    }
}

PavlinMacroDataUpdate::~PavlinMacroDataUpdate()
{
    Scheduler::instance()->cancel(m_timeout);
}

void PavlinMacroDataUpdate::armTimeout(const QString &what)
{
    Scheduler::instance()->cancel(m_timeout);
    m_timeout = Scheduler::instance()->schedule(kReplyTimeoutMs, [this, what] {
        m_timeout = 0;
        finish(false, QStringLiteral("the keyboard did not confirm the ") + what);
    }, this);
}

void PavlinMacroDataUpdate::write(quint32 offset, Completion completion)
{
    m_completion = std::move(completion);
    m_offset = offset;
    m_written = 0;
    if (!m_error.isEmpty()) {
        finish(false, m_error);
        return;
    }
    if (m_data.isEmpty()) {
        finish(false, QStringLiteral("the macro encodes to no bytes"));
        return;
    }
    if (!m_transport || !m_transport->isConnected()) {
        finish(false, QStringLiteral("no keyboard connected"));
        return;
    }
    m_stage = Stage::erasing;
    debugLog() << "宏offset = " + QString::number(offset);
    armTimeout(QStringLiteral("erase"));
    if (!m_transport->sendCommand(KeyboardFlashTransport::ERASE_4K, GlobalTool::uint32LittleEndianBytes(offset), 0, 0))
        finish(false, QStringLiteral("the erase could not be sent"));
}

void PavlinMacroDataUpdate::onErased()
{
    if (m_stage != Stage::erasing)
        return;
    m_stage = Stage::writing;
    writeNextChunk();
}

void PavlinMacroDataUpdate::writeNextChunk()
{
    const quint32 remaining = quint32(m_data.size()) - m_written;
    debugLog() << "macroDataWriteLength = " + QString::number(m_written);
    if (remaining == 0) {
        // The closing command tells the keyboard where the macro lies; its
        // keyboard header carries the command, the length 4 and the offset.
        Scheduler::instance()->cancel(m_timeout);
        m_stage = Stage::done;
        const bool sent = m_transport
            && m_transport->sendCommand(KeyboardFlashTransport::WRITE_DATA,
                                        keyboardHeader(KeyboardFlashTransport::WRITE_DATA, 4, m_offset), m_offset, 4);
        finish(sent, sent ? QString() : QStringLiteral("the closing command could not be sent"));
        return;
    }
    m_inFlight = int(std::min<quint32>(remaining, kChunkSize));
    const QByteArray packet = keyboardHeader(KeyboardFlashTransport::WRITE_FLASH, quint8(m_inFlight), m_offset + m_written)
        + m_data.mid(m_written, m_inFlight);
    armTimeout(QStringLiteral("write at ") + QString::number(m_offset + m_written));
    if (!m_transport || !m_transport->sendCommand(KeyboardFlashTransport::WRITE_FLASH, packet, 0, 0))
        finish(false, QStringLiteral("a write could not be sent"));
}

void PavlinMacroDataUpdate::onAck()
{
    if (m_stage != Stage::writing)
        return;
    m_written += quint32(m_inFlight);
    m_inFlight = 0;
    writeNextChunk();
}

void PavlinMacroDataUpdate::finish(bool ok, const QString &error)
{
    Scheduler::instance()->cancel(m_timeout);
    m_timeout = 0;
    m_stage = Stage::done;
    if (auto c = std::exchange(m_completion, nullptr))
        c(ok, error);
}
