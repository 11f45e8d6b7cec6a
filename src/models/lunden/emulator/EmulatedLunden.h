#pragma once

#include "emulator/EmulatedConfigController.h"
#include "models/lunden/emulator/LundenBootResponder.h"

// The Lunden controller as it answers on USB: the home card's queries
// (product id 0x6009, version, work mode, edition), its 2348-byte
// configuration block with three slots, four macro regions per slot, the
// current-slot and platform requests of the profile page, and the block
// firmware commands of its normal mode. Reports are offered to the profile
// requests first, then to the firmware commands, then to the configuration
// and home protocol of the base class.
class EmulatedLunden : public EmulatedConfigController
{
    Q_OBJECT
public:
    explicit EmulatedLunden(const HidDeviceInfo &info, QObject *parent = nullptr);

    static constexpr int blockSize = 2348;

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    // The profile page's requests (current slot, platform); true when the
    // report was one of them and has been answered (or left unanswered on
    // purpose).
    bool handleProfileRequest(const QByteArray &report);
    // The block firmware commands of the controller's normal mode; true when
    // the report was one of them.
    bool handleFirmwareCommand(const QByteArray &report);

    // --- Firmware update (EmulatedLundenFirmware.cpp) ---------------------
public:
    // The normal mode's update area: blocks from address 0, the
    // bootloader's image at 0x40000000.
    LundenBootResponder &firmware();
    static constexpr qsizetype blockAreaSize = 512 * 1024;
    static constexpr quint32 imageBase = 0x40000000;
    static constexpr qsizetype imageAreaSize = 384 * 1024;

private:
    LundenBootResponder m_firmware;
    bool m_firmwareReady = false;
};
