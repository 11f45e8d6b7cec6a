#include "update/HubBootLink.h"

#include "update/BlockFirmwareFraming.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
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
    m_lastOffset = header->offset;
    return device->writeBootPacket(*header, packet.mid(GamepadHeader::size));
}

void HubBootLink::deliverBootReply(int command, quint16 value, const QByteArray &payload)
{
    if (command < 0 || command > 0xFFFF)
        return;
    if (command == int(BlockCommandCode::BlockCrc))
        emit replyReceived(quint16(command), m_lastOffset, GlobalTool::littleEndianBytes(value).left(2));
    else
        emit replyReceived(quint16(command), m_lastOffset, payload);
}
