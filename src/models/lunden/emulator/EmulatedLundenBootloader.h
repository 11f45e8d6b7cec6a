#pragma once

#include "models/lunden/emulator/LundenBootResponder.h"

#include "emulator/EmulatedHomeController.h"

// The Lunden family's devices that take firmware through a bootloader: the
// controller's bootloader (image area at 0x40000000), the dock's bootloader
// (two flash areas), and the receiver, in its normal mode (the home card's
// answers; 0x0C switches it to its bootloader in place) or started in its
// bootloader. Update packets (kind 05, 00 for the dock's area command) go to
// the responder; everything else is answered as the home card's device.
class EmulatedLundenBootloader : public EmulatedHomeController
{
    Q_OBJECT
public:
    enum class Kind { ControllerBoot, Dock, Receiver, ReceiverBoot };

    EmulatedLundenBootloader(const HidDeviceInfo &info, Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool inBootloader() const { return m_inBootloader; }
    LundenBootResponder &firmware() { return m_firmware; }
    const LundenBootResponder &firmware() const { return m_firmware; }

    // The flash areas.
    static constexpr quint32 imageBase = 0x40000000;
    static constexpr qsizetype imageAreaSize = 384 * 1024;
    static constexpr quint32 dockSecondArea = 0x08000000;
    static constexpr qsizetype dockAreaSize = 256 * 1024;
    static constexpr qsizetype receiverAreaSize = 256 * 1024;

    // The receiver's boot information: skip, length, end offset, erase unit.
    void setReceiverBootInfo(quint32 skip, quint32 eraseUnit);
    // The dock's boot information: the leading bytes it keeps.
    void setDockSkip(quint32 skip);

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    Kind m_kind;
    bool m_inBootloader = true;
    LundenBootResponder m_firmware;
};
