#pragma once

#include "device/ChunkedTransfer.h"
#include "gamepad/ConfigBlockField.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/GamepadConfigManager.h"

#include <QByteArrayView>
#include <QObject>

#include <expected>
#include <functional>
#include <optional>

// The Corvat controller's configuration block (three slots, field-major,
// 1592 bytes, laid out by CorvatModel's table) as the pages read it:
//
// - the whole block, in 36 requests (35 of 45 bytes at 0, 45, ... 1530 and
//   17 bytes at 1575), each a bare header cmd 2 with the platform code, the
//   header's CRC-16, totalLen 1592 and the offset;
// - the current slot alone: one request cmd 2, the platform code, len 2,
//   totalLen 2, offset 18, answered by the 2-byte curSlot field.
//
// Both go through one chunked transfer: one read at a time (a read asked
// for while another runs is refused with ChunkedTransfer::busyText()), each
// starts at its beginning with a buffer of its own, an answer that does not
// carry exactly the bytes asked for fails the read, and every read ends
// exactly once in its completion. Everything runs on the GUI thread.
class CorvatConfigManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalDataLength = int(CorvatModel::size);
    static constexpr int supportSize = GamepadConfigManager::supportSize;
    // Where the current slot lies in the block.
    static constexpr quint32 curSlotOffset = quint32(Wire::offsetOf<CorvatModel>("curSlot"));

    using SlotResult = ControllerSlotResult;

    explicit CorvatConfigManager(QObject *parent = nullptr);
    ~CorvatConfigManager() override;
    static CorvatConfigManager &shared();

    // Reads the whole block for the current platform of GamepadManager.
    void readConfig(ChunkedTransfer::ReadCompletion completion);
    // The same for `platform` (the controller's the read was asked of).
    void readConfig(GamepadMode platform, ChunkedTransfer::ReadCompletion completion);
    // Reads the current slot number the controller keeps.
    void readCurrentSlot(std::function<void(const SlotResult &)> completion);
    bool isReading() const { return m_reader.isReading(); }

    // The link to the device; by default the hub's connected controller.
    void setLink(ConfigTransferLink *link) { m_reader.setLink(link); }
    ChunkedTransfer &transfer() { return m_reader.transfer(); }

    // The offset of `field`'s entry for `slot` in the block. The values
    // the slots share (the flag words, crcValue, gamepadMode, curSlot) and
    // `all` (the block's end) have one offset for every slot; the block has
    // no macro key region, so `macroFun` names the macro bind records.
    // Nothing for a slot outside 0-2.
    static std::optional<quint32> fieldOffset(ConfigBlockField field, int slot);
    // The model of a block read from the controller; fewer than 1592 bytes
    // are refused, bytes after them ignored.
    static Decoded<CorvatModel> parseConfig(QByteArrayView bytes);

private:
    GamepadConfigManager m_reader;
};
