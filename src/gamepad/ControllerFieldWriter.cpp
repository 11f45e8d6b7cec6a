/*
 * Sends the bytes of one configuration field as a chunked transfer. The shorter write() overloads
 * settle the slot and command parameters and pass them to the last one, which turns the slot into
 * a base offset, sets the framing and starts m_transfer. That transfer is shared by successive
 * writes and reframed for each, so one must end before the next begins.
 */
#include "gamepad/ControllerFieldWriter.h"

#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/GamepadTransferLink.h"

#include "device/GamepadCustomCommand.h"
#include "device/GamepadHeader.h"
#include "platform/Logging.h"

ControllerFieldWriter::ControllerFieldWriter(ConfigTransferLink *link, QObject *parent) : QObject(parent)
{
    // The fallback link is a child of this writer and goes with it; a link passed in is not
    // reparented here.
    m_transfer.setLink(link ? link : new GamepadTransferLink(nullptr, this));
}

ControllerFieldWriter::~ControllerFieldWriter() = default;

QString ControllerFieldWriter::badSlotText() { return ControllerMacroTransfer::badSlotText(); }

void ControllerFieldWriter::write(const QByteArray &bytes, const FieldOffset &fieldOffset,
                                  std::optional<quint32> totalLen, ChunkedTransfer::WriteCompletion completion)
{
    write(bytes, fieldOffset, totalLen, ControllerMacroLayout::currentSlot(), ControllerMacroLayout::commandParams(),
          std::move(completion));
}

void ControllerFieldWriter::write(const QByteArray &bytes, const FieldOffset &fieldOffset,
                                  std::optional<quint32> totalLen, ChunkedTransfer::WriteCompletion completion,
                                  const ControllerMacroLayout::Target &to)
{
    write(bytes, fieldOffset, totalLen, to.slot(), to.commandParams(), std::move(completion));
}

void ControllerFieldWriter::write(const QByteArray &bytes, const FieldOffset &fieldOffset,
                                  std::optional<quint32> totalLen, std::optional<int> slot, quint16 commandParams,
                                  ChunkedTransfer::WriteCompletion completion)
{
    if (!completion)
        completion = [](const ChunkedTransfer::WriteResult &) {};
    // Has to come before setFraming(), which would otherwise replace the framing of the running
    // write.
    if (m_transfer.isBusy())
        return completion(std::unexpected(ChunkedTransfer::busyText()));
    // Comes before the slot check, so an empty field succeeds even without a usable slot.
    if (bytes.isEmpty())
        return completion({});
    // A missing slot, an empty fieldOffset and a model without an entry all end in the same
    // refusal. The test is for presence, so a base offset of 0 is accepted.
    const auto base = slot && fieldOffset ? fieldOffset(*slot) : std::nullopt;
    if (!base) {
        debugLog() << "field write refused: no field offset for the current slot";
        return completion(std::unexpected(badSlotText()));
    }
    const quint16 params = commandParams;
    const quint32 total = totalLen.value_or(quint32(bytes.size()));
    ChunkedTransferFraming f;
    f.chunkSize = chunkSize;
    f.writeKind = ConfigTransferLink::Request::Write;
    // Captured by value, because the pieces are framed after this function has returned. For 100
    // bytes at base 200, the pieces hold 45, 45 and 10 bytes at offsets 200, 245 and 290, each
    // with totalLen 100 unless the caller gave another.
    f.writePacket = [params, total, at = *base](quint32 offset, QByteArrayView piece, quint32) {
        GamepadHeader h;
        h.cmd = rawValue(GamepadCustomCommand::customWriteDataCmd);
        h.cmdParams = params;
        h.len = quint16(piece.size());
        h.totalLen = total;
        h.offset = at + offset;
        return h.toBytes() + piece.toByteArray();
    };
    m_transfer.setFraming(f);
    debugLog() << "field write of" << bytes.size() << "bytes at" << *base;
    m_transfer.write(bytes, false, std::move(completion));
}
