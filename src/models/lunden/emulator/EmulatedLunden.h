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

    // --- The profile page's requests -----------------------------------
    // The block a new emulated Lunden holds: three configured slots named
    // "FPS", "Racing" and "Fighting" (Switch key layout).
    static QByteArray defaultBlock();
    // The platform named by the last set-platform request (0x14), and how
    // many slot-data requests (0x0D) were answered.
    int configPlatform() const { return m_configPlatform; }
    int slotDataRequests() const { return m_slotDataRequests; }
    // Answers the set-platform or slot-data request with the error response.
    QSet<quint16> errorProfileCommands;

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

    // The profile page's request state.
    int m_configPlatform = -1;
    int m_slotDataRequests = 0;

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
