#include "gamepad/GamepadConfigManager.h"

#include "gamepad/GamepadTransferLink.h"

#include "device/ByteReader.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "platform/Logging.h"

QByteArray gamepadPacketBytes(const GamepadHeader &header, QByteArrayView payload)
{
    return header.toBytes() + payload.toByteArray();
}

ChunkedTransferFraming controllerConfigFraming(GamepadMode platform)
{
    ChunkedTransferFraming f;
    f.chunkSize = GamepadConfigManager::supportSize;
    f.readRequest = [platform](quint32 offset, quint16 length, quint32 total) {
        GamepadHeader h;
        h.cmd = rawValue(GamepadCustomCommand::customReadDataCmd);
        h.cmdParams = rawValue(platform);
        h.len = length;
        h.totalLen = total;
        h.offset = offset;
        h.crc16 = h.headerCrc();
        return gamepadPacketBytes(h, {});
    };
    f.writePacket = [](quint32 offset, QByteArrayView piece, quint32 total) {
        GamepadHeader h;
        h.cmd = rawValue(GamepadCustomCommand::customWriteDataCmd);
        h.len = quint16(piece.size());
        h.crc16 = GlobalTool::crc16Modbus(piece);
        h.totalLen = total;
        h.offset = offset;
        return gamepadPacketBytes(h, piece);
    };
    f.savePacket = [] {
        GamepadHeader h;
        h.cmd = rawValue(GamepadCustomCommand::customSaveDataCmd);
        return h.toBytes();
    };
    return f;
}

void readControllerCurrentSlot(ChunkedTransfer &transfer, quint32 offset,
                               std::function<void(const ControllerSlotResult &)> completion)
{
    readControllerCurrentSlot(transfer, offset, GamepadManager::shared().currentPlatform, std::move(completion));
}

void readControllerCurrentSlot(ChunkedTransfer &transfer, quint32 offset, GamepadMode platform,
                               std::function<void(const ControllerSlotResult &)> completion)
{
    if (transfer.isBusy()) {
        if (completion)
            completion(std::unexpected(ChunkedTransfer::busyText()));
        return;
    }
    ChunkedTransferFraming f = controllerConfigFraming(platform);
    f.exactAnswers = true;
    // The block read's request, placed at the current slot.
    f.readRequest = [blockRequest = f.readRequest, offset](quint32 at, quint16 length, quint32 total) {
        return blockRequest(offset + at, length, total);
    };
    transfer.setFraming(f);
    transfer.read(2, [completion = std::move(completion)](const ChunkedTransfer::ReadResult &r) {
        if (!completion)
            return;
        if (!r)
            return completion(std::unexpected(r.error()));
        ByteReader reader(*r);
        const quint16 slot = reader.u16();
        if (!reader.ok())
            return completion(std::unexpected(ChunkedTransfer::shortReplyText()));
        completion(slot);
    });
}

GamepadConfigManager::GamepadConfigManager(QObject *parent) : QObject(parent)
{
    m_ownLink = new GamepadTransferLink(nullptr, this);
    m_transfer.setLink(m_ownLink);
}

GamepadConfigManager::~GamepadConfigManager() = default;

GamepadConfigManager &GamepadConfigManager::shared()
{
    static GamepadConfigManager *instance = new GamepadConfigManager;
    return *instance;
}

void GamepadConfigManager::setLink(ConfigTransferLink *link) { m_transfer.setLink(link ? link : m_ownLink); }

void GamepadConfigManager::readConfig(ChunkedTransfer::ReadCompletion completion)
{
    readConfig(GamepadManager::shared().currentPlatform, std::move(completion));
}

void GamepadConfigManager::readConfig(GamepadMode platform, ChunkedTransfer::ReadCompletion completion)
{
    // Refused before the framing is touched: the running read keeps its own.
    if (m_transfer.isBusy()) {
        if (completion)
            completion(std::unexpected(ChunkedTransfer::busyText()));
        return;
    }
    ChunkedTransferFraming f = controllerConfigFraming(platform);
    f.exactAnswers = exactAnswers;
    f.skipped = skippedRanges;
    m_transfer.setFraming(f);
    debugLog() << "config read of" << totalDataLength << "bytes";
    m_transfer.read(quint32(qMax(0, totalDataLength)), std::move(completion));
}

GamepadWriteConfigManager::GamepadWriteConfigManager(ConfigTransferLink *link, QObject *parent) : QObject(parent)
{
    m_transfer.setLink(link ? link : new GamepadTransferLink(nullptr, this));
    m_transfer.setFraming(controllerConfigFraming(GamepadManager::shared().currentPlatform));
}

GamepadWriteConfigManager::~GamepadWriteConfigManager() = default;

void GamepadWriteConfigManager::write(const QByteArray &data, ChunkedTransfer::WriteCompletion completion, bool save)
{
    m_transfer.write(data, save, std::move(completion));
}
