#include "update/GamepadBootLink.h"

#include "device/GamepadHeader.h"
#include "platform/HidBackend.h"
#include "platform/Logging.h"

GamepadBootLink::GamepadBootLink(HidBackend *backend, qint32 deviceId, QByteArray prefix, int reportSize, QObject *parent)
    : BlockFirmwareLink(parent), m_backend(backend), m_deviceId(deviceId), m_prefix(std::move(prefix)), m_reportSize(reportSize)
{
    connect(backend, &HidBackend::inputReport, this, &GamepadBootLink::onInput);
    connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
        if (id == m_deviceId)
            emit linkLost();
    });
}

bool GamepadBootLink::sendPacket(const QByteArray &packet)
{
    if (!m_backend)
        return false;
    QByteArray report = m_prefix + packet;
    if (report.size() > m_reportSize)
        return false;
    report.append(m_reportSize - report.size(), '\0');
    debugLog() << "boot write" << hexDump(report);
    return m_backend->writeOutputReport(m_deviceId, report, [self = QPointer(this)] {
        if (self)
            emit self->sendFailed();
    });
}

void GamepadBootLink::onInput(qint32 id, const QByteArray &data)
{
    if (id != m_deviceId || data.size() < replyPayloadOffset)
        return;
    // The reply header names the command it answers in its parameters.
    const auto header = GamepadHeader::fromBytes(QByteArrayView(data).sliced(replyHeaderOffset, GamepadHeader::size));
    if (!header)
        return;
    if (header->cmd != okStatus)
        emit replyRefused(header->cmdParams, header->offset);
    else
        emit replyReceived(header->cmdParams, header->offset, data.mid(replyPayloadOffset));
}
