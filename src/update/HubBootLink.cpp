#include "update/HubBootLink.h"

#include "update/BlockFirmwareFraming.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/HIDManager.h"

HubBootLink::HubBootLink(HIDManager *hub, QObject *parent) : BlockFirmwareLink(parent)
{
    if (!hub || !hub->connectedGamepadDevice)
        return;
    m_device = hub->connectedGamepadDevice;
    m_deviceId = hub->connectedGamepadDevice->deviceId();
    if (HidBackend *backend = hub->backend()) {
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            if (id == m_deviceId)
                emit linkLost();
        });
        connect(backend, &HidBackend::inputReport, this, &HubBootLink::onInput);
    }
}

bool HubBootLink::hasDevice() const
{
    const auto device = m_device.lock();
    return device && !device->isRemoved();
}

bool HubBootLink::sendPacket(const QByteArray &packet)
{
    const auto device = m_device.lock();
    if (!device || device->isRemoved())
        return false;
    const auto header = GamepadHeader::fromBytes(packet);
    if (!header)
        return false;
    return device->writeBootPacket(*header, packet.mid(GamepadHeader::size));
}

void HubBootLink::onInput(qint32 id, const QByteArray &report)
{
    constexpr qsizetype headerAt = 2;
    constexpr qsizetype payloadAt = headerAt + GamepadHeader::size;
    if (id != m_deviceId || report.size() < payloadAt || quint8(report.at(1)) != GamepadDevice::BOOT_CMD_PACKET)
        return;
    const auto header = GamepadHeader::fromBytes(QByteArrayView(report).sliced(headerAt, GamepadHeader::size));
    if (!header)
        return;
    if (header->cmd != 0)
        emit replyRefused(header->cmdParams, header->offset);
    else
        emit replyReceived(header->cmdParams, header->offset, report.mid(payloadAt));
}
