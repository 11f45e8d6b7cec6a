/*
 * Points the shared configuration reader and the shared macro transfer at a Plinket link, leaving
 * the chunking to them. The handler form of readConfig() wraps the completion form, and both end
 * in m_reader, so they share its one read at a time.
 */
#include "models/plinket/PlinketConfigManager.h"

#include "models/plinket/PlinketTransferLink.h"

PlinketConfigManager::PlinketConfigManager(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_link(new PlinketTransferLink(hub, this))
{
    m_reader.totalDataLength = totalDataLength;
    m_reader.exactAnswers = true;
    m_reader.setLink(m_link);
}

PlinketConfigManager::~PlinketConfigManager() = default;

PlinketConfigManager &PlinketConfigManager::shared()
{
    static PlinketConfigManager manager;
    return manager;
}

void PlinketConfigManager::readConfig(ChunkedTransfer::ReadCompletion completion)
{
    m_reader.readConfig(std::move(completion));
}

void PlinketConfigManager::readConfig(GamepadMode platform, ChunkedTransfer::ReadCompletion completion)
{
    m_reader.readConfig(platform, std::move(completion));
}

void PlinketConfigManager::readConfig(std::function<void(const QByteArray &, int)> handler)
{
    readConfig([handler = std::move(handler)](const ChunkedTransfer::ReadResult &r) {
        // A failed read reaches the handler as an empty block with Failed; the error text in the
        // result is dropped.
        if (r)
            handler(*r, Read);
        else
            handler({}, Failed);
    });
}

PlinketCacheManager &PlinketCacheManager::shared()
{
    static PlinketCacheManager cache;
    return cache;
}

ControllerMacroTransfer *makePlinketMacroTransfer(DeviceHub *hub, QObject *parent)
{
    // Made without a parent because the transfer, its later owner, needs the link to be
    // constructed.
    auto *link = new PlinketTransferLink(hub);
    auto *transfer = new ControllerMacroTransfer(link, parent);
    // The link lives as long as the transfer that uses it.
    link->setParent(transfer);
    return transfer;
}
