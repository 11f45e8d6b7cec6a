#pragma once

#include "models/snorrow/SNorrowKBUpdateVC.h"

// The firmware page of the Tamsk line: the keyboard, its adapter and the
// Tamsk mouse, each also in its boot loader. It is the SNorrow keyboard's
// firmware page with the Tamsk answers:
// - the server lists firmware type 120 (keyboard), 121 (mouse) or 122
//   (adapter), a boot loader asking for its normal kind's;
// - the version: the running keyboard switches its key reports off (08 00)
//   and then takes 81 85 21, the adapter (and its boot loader) 81 05 21,
//   the mouse 81 45 21, the keyboard's and the mouse's boot loaders 05 21
//   (a boot loader takes nothing behind another prefix);
// - a file's segments are handed to the kind's Tamsk update only when they
//   name the kind's device (pid 0x205A keyboard, 0x205D mouse, 0x2060
//   adapter): a file without one ends the run with "没有可用的固件数据";
// - the running keyboard's update starts once the keyboard acknowledged
//   08 00; no acknowledgement ends the run.
// Every end of a run (written, failed, no segment, no answer, removal)
// brings the page back to idle with its message and clears the
// application's update flag.
class STamskKeyBoardUpdateVC : public SNorrowKBUpdateVC
{
    Q_OBJECT
public:
    explicit STamskKeyBoardUpdateVC(QWidget *parent = nullptr);

    static bool servesTamskKind(DeviceType kind);
    static DeviceType tamskFirmwareKindFor(DeviceType kind);
    static ImgStatusName tamskRowPicturesFor(DeviceType kind);
    static QByteArray tamskVersionQueryFor(DeviceType kind);
    // The pid a segment names for a device of `kind` (0 for other kinds).
    static quint32 segmentPidFor(DeviceType kind);
    static QList<FirmwareModel> segmentsOf(DeviceType kind, const QList<FirmwareModel> &all);

    static void registerPage();

protected:
    bool servesKind(DeviceType kind) const override { return servesTamskKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override { return tamskRowPicturesFor(kind); }
    int serverFirmwareType(DeviceType kind) const override { return rawValue(tamskFirmwareKindFor(kind)); }

    SNorrowKBDataManager *repliesFor(DeviceHub *hub, DeviceType kind) const override;
    QByteArray versionQuery(DeviceType kind) const override { return tamskVersionQueryFor(kind); }
    bool versionAfterKeyReportsOff(DeviceType kind) const override { return kind == DeviceType::S_TamskKB; }
    bool updateAfterKeyReportsOff(DeviceType kind) const override { return kind == DeviceType::S_TamskKB; }
    SNorrowKBFirmwareUpdate *updateFor(DeviceHub *hub, DeviceType kind) override;
    QList<FirmwareModel> segmentsFor(DeviceType kind, const QList<FirmwareModel> &all) const override
    {
        return segmentsOf(kind, all);
    }
};
