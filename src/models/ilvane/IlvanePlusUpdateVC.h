#pragma once

#include "models/brindle/BrindleUpdateVC.h"

// The firmware page of the IlvanePlus and the Ilvane (controllers,
// receivers, their bootloaders): the block transport page on the
// IlvanePlus transport; a bootloader asks the server for its application's
// firmware.
class IlvanePlusUpdateVC : public BlockTransportUpdatePage
{
    Q_OBJECT
public:
    // `transport` nullptr: the program's IlvanePlus transport.
    explicit IlvanePlusUpdateVC(HidRequestTransport *transport = nullptr, QWidget *parent = nullptr);
    static void registerPage();
    // The firmware type the server lists for `kind`.
    static int firmwareTypeFor(DeviceType kind);

protected:
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
};
