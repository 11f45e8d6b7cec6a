#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <QPointer>

#include <memory>

class SNorrowKBDataManager;
class SNorrowKBFirmwareUpdate;
class DeviceHub;

// The firmware page of the SNorrow keyboard family: the keyboard, its
// receiver, the bootloaders of both and the three Quorl accessories. It
// shows the connected device, asks it for its firmware version (the wired
// keyboard first switches its key reports off; the bootloaders take 05 21,
// the others 81 05 21), lists the server's firmware for the kind (a
// bootloader asks for its normal kind's), downloads the chosen file, cuts
// it into at most three segments and hands them to the SNorrow firmware
// update, whose progress reaches the device list.
//
// A file that cannot be read or split is refused with a message and
// nothing is written. Every update ends in finishUpdate() with the
// update's own result: the cover goes, the page is idle again and the
// application's update flag is cleared.
class SNorrowKBUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit SNorrowKBUpdateVC(QWidget *parent = nullptr);
    ~SNorrowKBUpdateVC() override;

    void installHandlers() override;

    static bool servesDeviceKind(DeviceType kind);
    // The kind whose firmware the server lists (a bootloader's normal kind).
    static DeviceType firmwareKindFor(DeviceType kind);
    static ImgStatusName rowPicturesFor(DeviceType kind);
    // The version query a device of `kind` takes.
    static QByteArray versionQueryFor(DeviceType kind);
    // "当前固件版本" + " V1.02", then " beta3" when the beta number is not 0;
    // none for a reply shorter than the firmware information.
    static std::optional<QString> versionText(const QByteArray &reply);

    SNorrowKBFirmwareUpdate *firmwareUpdate() const { return m_writer.get(); }

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override { return rowPicturesFor(kind); }
    int serverFirmwareType(DeviceType kind) const override { return rawValue(firmwareKindFor(kind)); }
    QString rowTitle(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;

    // What another keyboard family's firmware page declares on this page:
    // the reply hub a kind's answers come through, the version query it
    // takes, whether its key reports go off before that query or before its
    // update, the update that writes it (the page's own by default) and the
    // segments of a file it takes (all of them by default).
    virtual SNorrowKBDataManager *repliesFor(DeviceHub *hub, DeviceType kind) const;
    virtual QByteArray versionQuery(DeviceType kind) const { return versionQueryFor(kind); }
    virtual bool versionAfterKeyReportsOff(DeviceType kind) const { return kind == DeviceType::S_NorrowKeyBoard; }
    virtual bool updateAfterKeyReportsOff(DeviceType) const { return false; }
    virtual SNorrowKBFirmwareUpdate *updateFor(DeviceHub *hub, DeviceType kind);
    virtual QList<FirmwareModel> segmentsFor(DeviceType, const QList<FirmwareModel> &all) const { return all; }

private:
    void sendVersionQuery(DeviceType kind, bool reportsOffFirst);
    void hear(SNorrowKBFirmwareUpdate *writer);
    void startOn(SNorrowKBFirmwareUpdate *writer, DeviceType kind, const QList<FirmwareModel> &segments);

    std::unique_ptr<SNorrowKBFirmwareUpdate> m_writer;
    DeviceHub *m_writerHub = nullptr;
    // The updates whose progress and end the page hears.
    QList<QPointer<SNorrowKBFirmwareUpdate>> m_heard;
};

// Registers "SNorrowKBUpdateVC" with the page factory.
void registerSNorrowKBUpdatePage();
