#pragma once

#include "device/ChunkedTransfer.h"
#include "gamepad/ControllerMacroTransfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Writes the new bytes of one field of a controller's configuration block
// into the current slot's entry of that field, over the chunked transfer:
// pieces of at most 45 bytes, each sent once the previous one was
// acknowledged, every piece
//   header cmd 1, cmdParams (platform << 8) | slot, len = the piece, crc 0,
//          totalLen, offset = the field's offset for the slot + bytes done
// followed by the piece. The slot and the platform are those of
// GamepadManager when the write starts; they hold for the whole write. The
// model says where the field lies for a slot and what totalLen the pieces
// carry (the field's own length, or the whole block's).
//
// A write ends exactly once in its completion: success after the last
// acknowledgement (at once, sending nothing, for an empty field), or an
// error text: refused while a write runs (ChunkedTransfer::busyText()), for
// a current slot outside 0-2 or a field the model has no offset for
// (badSlotText(), nothing sent), or the transfer's failure (no answer, an
// error answer, the device's loss). No save command follows; the caller
// sends it. Everything runs on the GUI thread.
class ControllerFieldWriter : public QObject
{
    Q_OBJECT
public:
    // Where the field's entry of `slot` (0-2) starts in the block; nothing
    // when the model has none.
    using FieldOffset = std::function<std::optional<quint32>(int slot)>;

    static constexpr int chunkSize = 45;

    // `link` nullptr: a GamepadTransferLink on the program's hub.
    explicit ControllerFieldWriter(ConfigTransferLink *link = nullptr, QObject *parent = nullptr);
    ~ControllerFieldWriter() override;

    // Writes `bytes` at `fieldOffset(current slot)`; the pieces carry
    // `totalLen`, or, when it is not given, the length of `bytes`.
    void write(const QByteArray &bytes, const FieldOffset &fieldOffset, std::optional<quint32> totalLen,
               ChunkedTransfer::WriteCompletion completion);
    // The same at the slot and platform of `to` (as they were when the
    // write was asked for), whatever is shown when it goes.
    void write(const QByteArray &bytes, const FieldOffset &fieldOffset, std::optional<quint32> totalLen,
               ChunkedTransfer::WriteCompletion completion, const ControllerMacroLayout::Target &to);
    // The same for slot `slot` with command parameters `commandParams`, as
    // they stood when the write was asked for (the carousel may show
    // another controller by the time it goes).
    void write(const QByteArray &bytes, const FieldOffset &fieldOffset, std::optional<quint32> totalLen,
               std::optional<int> slot, quint16 commandParams, ChunkedTransfer::WriteCompletion completion);
    bool isBusy() const { return m_transfer.isBusy(); }
    ChunkedTransfer &transfer() { return m_transfer; }

    static QString badSlotText();

private:
    ChunkedTransfer m_transfer;
};
