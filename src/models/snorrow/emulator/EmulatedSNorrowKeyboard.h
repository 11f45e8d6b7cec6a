#pragma once

#include "emulator/EmulatedKeyboard.h"
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"

// The SNorrow keyboard as it answers on USB: the keyboard packet convention
// of every Kestrune keyboard (configuration block, colour block, key-report
// switch, key reports) plus what only the SNorrow keeps. Each topic adds
// its commands in its own file and one call line in handleOutputReport.
class EmulatedSNorrowKeyboard : public EmulatedKeyboard
{
    Q_OBJECT
public:
    explicit EmulatedSNorrowKeyboard(const HidDeviceInfo &info, QObject *parent = nullptr);

    // --- Firmware update (EmulatedSNorrowFirmware.cpp) ------------------
    // The running keyboard takes update packets behind 81 05 as its
    // bootloader does.
    EmulatedSNorrowFlash &firmware() { return m_firmware; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    // --- Firmware update (EmulatedSNorrowFirmware.cpp) ------------------
    bool handleFirmwarePacket(const QByteArray &report);
    EmulatedSNorrowFlash m_firmware;
};
