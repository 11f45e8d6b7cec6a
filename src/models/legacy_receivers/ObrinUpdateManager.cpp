#include "models/legacy_receivers/ObrinUpdateManager.h"

#include "device/ReceiverManager.h"

ObrinUpdateManager &ObrinUpdateManager::shared()
{
    static ObrinUpdateManager manager;
    return manager;
}

void ObrinUpdateManager::startUpdate(const FirmwareModel &firmware)
{
    if (m_updating)
        return;
    m_updating = true;
    if (!protocol) {
        finish(false, unavailableText());
        return;
    }
    auto run = protocol;
    run(firmware);
}

void ObrinUpdateManager::reportProgress(int written)
{
    if (m_updating && onProgress)
        onProgress(written);
}

void ObrinUpdateManager::finish(bool success, const QString &message)
{
    if (!m_updating)
        return;
    m_updating = false;
    if (auto done = onCompleted)
        done(success, message);
}

void ObrinUpdateManager::handleInputReport(const QByteArray &report)
{
    const auto version = ReceiverManager::versionReply(report);
    if (!version || !receiverVersionCallback)
        return;
    auto show = receiverVersionCallback;
    show(version->first, version->second);
}
