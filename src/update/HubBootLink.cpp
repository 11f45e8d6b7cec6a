/*
 * Ties the engine's link to one hub device and translates between packets and input reports. The
 * base link filters the backend's signals by device id and hands matching reports to readReply(),
 * where the derived links check the packet kind before emitReply() splits header from payload.
 * Outgoing packets are parsed back into header and payload and written by the controller object.
 * The free functions put such a link under an engine and build one plan step that uses it.
 */
#include "update/HubBootLink.h"

#include "update/BlockFirmwareEngine.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/DeviceHub.h"
#include "platform/HidBackend.h"

HubDeviceLink::HubDeviceLink(DeviceHub *hub, const std::shared_ptr<HidDeviceObject> &device, QObject *parent)
    : BlockFirmwareLink(parent)
{
    // Without a hub or device nothing is connected: the id stays -1 and hasDevice() is false.
    if (!hub || !device)
        return;
    m_device = device;
    m_deviceId = device->deviceId();
    connect(device.get(), &HidDeviceObject::writeFailed, this, &BlockFirmwareLink::sendFailed);
    if (HidBackend *backend = hub->backend()) {
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            if (id == m_deviceId)
                emit linkLost();
        });
        connect(backend, &HidBackend::inputReport, this, [this](qint32 id, const QByteArray &report) {
            if (id == m_deviceId)
                readReply(report);
        });
    }
}

bool HubDeviceLink::hasDevice() const
{
    const auto d = m_device.lock();
    return d && !d->isRemoved();
}

std::shared_ptr<HidDeviceObject> HubDeviceLink::object() const
{
    auto d = m_device.lock();
    return d && !d->isRemoved() ? d : nullptr;
}

HubControllerLink::HubControllerLink(DeviceHub *hub, QObject *parent)
    : HubDeviceLink(hub, hub ? hub->connectedGamepadDevice : nullptr, parent)
{
}

HubControllerLink::HubControllerLink(DeviceHub *hub, const std::shared_ptr<GamepadDevice> &controller, QObject *parent)
    : HubDeviceLink(hub, controller, parent)
{
}

std::shared_ptr<GamepadDevice> HubControllerLink::device() const
{
    // The static cast holds because both constructors hand the base a GamepadDevice.
    return std::static_pointer_cast<GamepadDevice>(object());
}

void HubDeviceLink::emitReply(const QByteArray &report)
{
    constexpr qsizetype headerAt = 2;
    constexpr qsizetype payloadAt = headerAt + GamepadHeader::size;
    // The header is 16 bytes, so the payload starts at 18: a 17-byte report is dropped, an 18-byte
    // one passes with an empty payload.
    if (report.size() < payloadAt)
        return;
    const auto header = GamepadHeader::fromBytes(QByteArrayView(report).sliced(headerAt, GamepadHeader::size));
    if (!header)
        return;
    if (header->cmd != 0)
        emit replyRefused(header->cmdParams, header->offset);
    else
        emit replyReceived(header->cmdParams, header->offset, report.mid(payloadAt));
}

bool HubBootLink::sendPacket(const QByteArray &packet)
{
    const auto d = device();
    if (!d)
        return false;
    const auto header = GamepadHeader::fromBytes(packet);
    if (!header)
        return false;
    // The packet is the header followed by its data: one of 20 bytes gives 4 bytes of payload
    // here.
    return d->writeBootPacket(*header, packet.mid(GamepadHeader::size));
}

void HubBootLink::readReply(const QByteArray &report)
{
    if (report.size() > 1 && quint8(report.at(1)) == GamepadDevice::BOOT_CMD_PACKET)
        emitReply(report);
}

void HubCustomLink::readReply(const QByteArray &report)
{
    // A controller behind its wireless adapter answers framed as kind 06,
    // the kind its commands went out as.
    if (report.size() > 1 && quint8(report.at(1)) == adapterPacketKind)
        return emitReply(report);
    HubBootLink::readReply(report);
}

bool HubCustomLink::sendPacket(const QByteArray &packet)
{
    const auto d = device();
    if (!d)
        return false;
    const auto header = GamepadHeader::fromBytes(packet);
    if (!header)
        return false;
    return d->writeCustomPacket(*header, packet.mid(GamepadHeader::size));
}

bool attachHubCustomLink(BlockFirmwareEngine &engine, std::unique_ptr<HubCustomLink> &link, DeviceHub *hub,
                         const QList<FirmwareModel> &image, std::optional<BlockFirmwarePlan> plan,
                         const std::shared_ptr<GamepadDevice> &device)
{
    // The engine has to let go first, as the assignment below destroys the link it was using.
    engine.setLink(nullptr);
    link = device ? std::make_unique<HubCustomLink>(hub, device) : std::make_unique<HubCustomLink>(hub);
    // On failure `link` already holds the new, unusable link, while the engine's image and plan
    // are unchanged.
    if (!link->hasDevice())
        return false;
    engine.setLink(link.get());
    engine.firmwareArray = image;
    engine.setPlan(std::move(plan));
    return true;
}

BlockFirmwareStep configurationUpdatedStep(const std::unique_ptr<HubCustomLink> &link)
{
    // The owner is captured by reference, so it must outlive the step; a link replaced before the
    // step runs is the one used.
    return BlockFirmwareStep::act([&link]() -> std::optional<QString> {
        const auto device = link ? link->device() : nullptr;
        if (!device || !device->writeCommand(GamepadCustomCommand::customDataUpdatedCmd, {}, 0, 0,
                                             HIDGamepadWriteControlType::Type_None))
            return BlockFirmwareEngine::sendFailedText();
        return std::nullopt;
    });
}
