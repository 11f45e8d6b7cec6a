#pragma once

#include "device/ChunkedTransfer.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/GamepadConfigManager.h"

#include "device/CustomConfigRecord.h"
#include "device/GamepadSlotConfig.h"
#include "macro/ControllerMacroCacheManager.h"
#include "macro/ProfileStore.h"

#include <QObject>

class DeviceHub;
class PlinketTransferLink;

// Reads the 2348-byte configuration block of a Plinket controller (three
// slots) in 53 requests: 52 of 45 bytes and 8 bytes at 2340, each a bare
// header cmd 2 with the platform code, the header's CRC-16, totalLen 2348
// and the offset, through PlinketDataManager. One read at a time (another
// is refused with ChunkedTransfer::busyText()); each starts at offset 0 with
// a buffer of its own; an answer without exactly the bytes asked for fails
// the read; every read ends exactly once in its completion.
class PlinketConfigManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalDataLength = int(CustomConfigRecord::size);
    static constexpr int supportSize = GamepadConfigManager::supportSize;
    // What a page's configuration handler hears: 0 read, 1 failed.
    enum Status { Read = 0, Failed = 1 };

    // `hub` nullptr: the program's hub.
    explicit PlinketConfigManager(DeviceHub *hub = nullptr, QObject *parent = nullptr);
    ~PlinketConfigManager() override;
    static PlinketConfigManager &shared();

    void readConfig(ChunkedTransfer::ReadCompletion completion);
    // The same for `platform` (the controller's the read was asked of).
    void readConfig(GamepadMode platform, ChunkedTransfer::ReadCompletion completion);
    // The same read for a page that hears the block and a status.
    void readConfig(std::function<void(const QByteArray &block, int status)> handler);
    bool isReading() const { return m_reader.isReading(); }
    ChunkedTransfer &transfer() { return m_reader.transfer(); }

    // The three slots of a block; an error for a block shorter than 2348.
    static Decoded<CustomConfigRecord> parseConfig(QByteArrayView block) { return CustomConfigRecord::fromBytes(block); }

private:
    PlinketTransferLink *m_link = nullptr;
    GamepadConfigManager m_reader;
};

// Saved Plinket profiles: one list of GamepadSlotConfig per controller mode
// under "PlinketCacheManager_<mode code>".
class PlinketCacheManager : public ProfileStore<GamepadSlotConfig>
{
public:
    static PlinketCacheManager &shared();

private:
    PlinketCacheManager() : ProfileStore(QStringLiteral("PlinketCacheManager_")) {}
};

// The macros kept only on the computer, under "PlinketMacro_<mode code>".
inline ControllerMacroCacheManager &plinketMacroCache() { return ControllerMacroCacheManager::plinket(); }

// The shared controller macro transfer over a Plinket controller: step
// reads 0x102, step writes 0x103, region erases 0x104 and the slot's bind
// table at 1676 + 216 x slot (totalLen 2348), all through
// PlinketDataManager. The caller owns the transfer.
ControllerMacroTransfer *makePlinketMacroTransfer(DeviceHub *hub = nullptr, QObject *parent = nullptr);
