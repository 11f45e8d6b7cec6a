#pragma once

#include "emulator/EmulatedConfigController.h"

// The SGassin controller as it answers on USB: the home card's queries
// (product id 0x600F, work mode, version) and its 2768-byte configuration
// block with three slots (reads of 45 bytes, the current-slot read, written
// pieces staged until the save) and four macro regions per slot, as the
// configuration controller answers them.
class EmulatedGassin : public EmulatedConfigController
{
    Q_OBJECT
public:
    explicit EmulatedGassin(const HidDeviceInfo &info, QObject *parent = nullptr);

    static constexpr int blockSize = 2768;

    // The block a new emulated SGassin holds: three configured slots named
    // "Shooter", "Drive" and "Arena", current slot 1.
    static QByteArray defaultBlock();

protected:
    void handleOutputReport(const QByteArray &report) override;
};
