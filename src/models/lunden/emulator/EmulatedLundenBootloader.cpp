#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "device/ByteWriter.h"

EmulatedLundenBootloader::EmulatedLundenBootloader(const HidDeviceInfo &info, Kind kind, QObject *parent)
    : EmulatedHomeController(info, parent), m_kind(kind)
{
    m_firmware.reply = [this](const QByteArray &r) { reply(r); };
    switch (kind) {
    case Kind::ControllerBoot:
        m_firmware.addRegion(imageBase, imageAreaSize);
        m_firmware.handles = {3, 4, 5, 7};
        break;
    case Kind::Dock:
        m_firmware.addRegion(0, dockAreaSize);
        m_firmware.addRegion(dockSecondArea, dockAreaSize);
        m_firmware.handles = {3, 4, 5, 7, 0x50, 0xC1, 0xC2, 0xC3, 0xC4};
        setDockSkip(0);
        break;
    case Kind::Receiver:
    case Kind::ReceiverBoot:
        m_inBootloader = kind == Kind::ReceiverBoot;
        m_firmware.addRegion(0, receiverAreaSize);
        m_firmware.handles = {3, 4, 5, 7, 8, 0xC1, 0xC2, 0xC3};
        m_firmware.productId = 0x600A;
        setReceiverBootInfo(0, 0x1000);
        break;
    }
}

void EmulatedLundenBootloader::setReceiverBootInfo(quint32 skip, quint32 eraseUnit)
{
    ByteWriter w(16);
    w.u32(skip);
    w.u32(quint32(receiverAreaSize));
    w.u32(0);
    w.u32(eraseUnit);
    m_firmware.bootInfo = w.result();
}

void EmulatedLundenBootloader::setDockSkip(quint32 skip)
{
    ByteWriter w(4);
    w.u32(skip);
    m_firmware.bootInfo = w.result();
}

void EmulatedLundenBootloader::handleOutputReport(const QByteArray &report)
{
    quint8 kind = 0;
    const auto packet = LundenBootResponder::parse(report, &kind);
    if (packet && m_kind == Kind::Receiver && !m_inBootloader) {
        // In its normal mode the receiver only leaves for its bootloader.
        if (packet->header.cmd == 0x0C) {
            m_firmware.packets.append(*packet);
            ++m_firmware.bootloaderEntries;
            m_inBootloader = true;
            return;
        }
        return EmulatedHomeController::handleOutputReport(report);
    }
    const bool updatePacket = kind == 0x05 || (kind == 0x00 && m_kind == Kind::Dock);
    if (packet && updatePacket && m_firmware.handle(packet->header, packet->payload)) {
        // A receiver restarts into its normal mode.
        if (packet->header.cmd == 7 && m_kind == Kind::Receiver)
            m_inBootloader = false;
        return;
    }
    // A bootloader refuses a command it does not know.
    if (packet && updatePacket && m_firmware.refuseUnknown(packet->header, &EmulatedHomeController::answersCommand))
        return;
    EmulatedHomeController::handleOutputReport(report);
}
