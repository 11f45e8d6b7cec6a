#pragma once

#include "models/legacy_receivers/ReceiverUpdateOldFuncVC.h"

// The firmware page of the HarnelBlue and of the wireless Harnel in its
// bootloader: the receivers' page with their pictures and firmware types
// (the bootloader asks for the wireless controller's firmware). The version
// is asked as the receivers are asked (00 21 01 00, or the controller
// information for a module named "Kestrune" or "BOOT"); the file's two
// images are written by the receivers' two-image update, whose replies come
// through HarnelBlueToothManager. The update flag is held for the whole
// run and cleared at its end.
class HarnelBlueToothVC : public ReceiverUpdateOldFuncVC
{
    Q_OBJECT
public:
    explicit HarnelBlueToothVC(QWidget *parent = nullptr);
    static void registerPage();

    static bool servesHarnelKind(DeviceType kind);
    // The firmware type the server lists for `kind`.
    static int firmwareTypeFor(DeviceType kind);
    static ImgStatusName rowPicturesFor(DeviceType kind);

protected:
    bool servesKind(DeviceType kind) const override { return servesHarnelKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override { return rowPicturesFor(kind); }
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
};
