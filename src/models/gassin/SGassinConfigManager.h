#pragma once

#include "device/ChunkedTransfer.h"
#include "gamepad/ControllerFieldWriter.h"
#include "gamepad/ConfigBlockField.h"
#include "gamepad/GamepadConfigManager.h"
#include "models/gassin/SGassinModel.h"

#include <QByteArrayView>
#include <QObject>

#include <expected>
#include <functional>
#include <optional>

// The SGassin controller's configuration block (three slots, field-major,
// 2768 bytes, laid out by SGassinModel's table) as the pages read it: bare
// request headers cmd 2, the platform code, len, the header's CRC-16,
// totalLen 2768 and the offset, in 37 requests: 0, 45, ... 495, then 1665,
// 1710, ... 2745 (23 bytes). The key macros' bytes 540 to 1664 are never
// asked for and read as zeros.
//
// One read at a time (a read asked for while another runs is refused with
// ChunkedTransfer::busyText()); each starts at offset 0 with an empty
// buffer, an answer that does not carry exactly the bytes asked for fails
// it, and it ends exactly once in its completion. GUI thread only.
class SGassinConfigManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalDataLength = int(SGassinModel::size);
    static constexpr int supportSize = GamepadConfigManager::supportSize;
    // The block range a read leaves out.
    static constexpr quint32 skippedFrom = 540;
    static constexpr quint32 skippedTo = 1665;

    explicit SGassinConfigManager(QObject *parent = nullptr);
    ~SGassinConfigManager() override;
    static SGassinConfigManager &shared();

    // Reads the block for the current platform of GamepadManager.
    void readConfig(ChunkedTransfer::ReadCompletion completion);
    // The same for `platform` (the controller's the read was asked of).
    void readConfig(GamepadMode platform, ChunkedTransfer::ReadCompletion completion);
    // Reads the controller's current slot alone (curSlot: a read of 2 bytes
    // at 18 with that total), refused like readConfig() while a read runs.
    using SlotResult = ControllerSlotResult;
    void readCurrentSlot(std::function<void(const SlotResult &)> completion);
    // The same framed for `platform` (the controller's it is asked of).
    void readCurrentSlot(GamepadMode platform, std::function<void(const SlotResult &)> completion);
    static constexpr quint32 curSlotOffset = 18;
    bool isReading() const { return m_reader.isReading(); }

    // The link to the device; by default the hub's connected controller.
    void setLink(ConfigTransferLink *link) { m_reader.setLink(link); }
    ChunkedTransfer &transfer() { return m_reader.transfer(); }

    // The offset of `field`'s entry for `slot` in the block. The values the
    // slots share (the flag words, crcValue, gamepadMode, curSlot) and `all`
    // (the block's end) have one offset for every slot. Nothing for a slot
    // outside 0-2.
    static std::optional<quint32> fieldOffset(ConfigBlockField field, int slot);
    // The model of a block read from the controller; fewer than 2768 bytes
    // are refused, bytes after them ignored.
    static Decoded<SGassinModel> parseConfig(QByteArrayView bytes);

private:
    GamepadConfigManager m_reader;
};

// Writes the new bytes of one field (the six-axis record, a light theme)
// into the current slot's entry of the SGassin block, through the shared
// field writer: pieces of at most 45 bytes with totalLen 2768, each sent
// once the previous one was acknowledged. A current slot outside 0-2 is
// refused and nothing is sent. No save command follows: the caller sends
// it once the write succeeded. A page makes one writer per field write.
class SGassinSendDataManager : public QObject
{
    Q_OBJECT
public:
    explicit SGassinSendDataManager(ConfigTransferLink *link = nullptr, QObject *parent = nullptr);
    ~SGassinSendDataManager() override;

    void writeSection(ConfigBlockField type, const QByteArray &bytes, ChunkedTransfer::WriteCompletion completion);
    bool isBusy() const { return m_writer.isBusy(); }

private:
    ControllerFieldWriter m_writer;
};
