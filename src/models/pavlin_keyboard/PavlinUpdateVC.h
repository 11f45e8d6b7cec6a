#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include "device/KeyboardMapping.h"

#include <memory>

class DeviceHub;
class PavlinKBDevice;
class PavlinKBFirmwareUpdate;

// The firmware page of the Pavlin keyboard and its 2.4 GHz receiver. The
// device list shows the connected Pavlin devices, keyboard first: row 0
// chooses the keyboard (firmware type 80, version query 0x0A), any other
// row the receiver (81, 0x0C). The page shows the chosen device's version,
// lists the server's firmware for it, downloads the chosen file and hands
// it to the Pavlin firmware writer (kind 6 for the keyboard behind its
// receiver), whose progress reaches the device list. The update goes to the
// keyboard the page served when it was asked for (its device entry's), not
// to one plugged or shown since; gone by the time the file is there, the
// update ends as disconnected.
//
// A file shorter than its header, unreadable or whose data length is
// beyond its data is refused with a message and nothing is sent. Every
// update ends in finishUpdate() with the writer's result: the cover goes
// and the update flag is cleared; after a success the page closes 0.1 s
// later.
class PavlinUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit PavlinUpdateVC(QWidget *parent = nullptr);
    ~PavlinUpdateVC() override;

    void installHandlers() override;
    void refreshUI() override;

    // Row 0: the keyboard; any other row: the receiver.
    void selectDevice(int row);
    DeviceType deviceType() const { return m_deviceType; }

    // The version records of the two version answers (six bytes: battery,
    // version, type): the keyboard's version is a u16 at byte 1, the
    // receiver's a u32; a shorter record gives every field 0.
    static KeyboardConfig keyboardVersion(const QByteArray &record);
    static KeyboardConfig receiverVersion(const QByteArray &record);
    // "当前固件版本" and the version ÷ 100 with two decimals: "V1.23".
    static QString versionText(quint32 version);
    static int firmwareTypeFor(DeviceType kind);
    static ImgStatusName rowPicturesFor(DeviceType kind);

    PavlinKBFirmwareUpdate *firmwareUpdate() const { return m_writer.get(); }

    // Milliseconds from a successful update to the page's closing.
    static constexpr int closeDelayMs = 100;

protected:
    bool servesKind(DeviceType kind) const override;
    DeviceType pageKind() const override { return m_deviceType; }
    QList<ImgStatusName> deviceRows() const override;
    QString pageTitle(DeviceType kind) const override;
    ImgStatusName devicePictures(DeviceType kind) const override { return rowPicturesFor(kind); }
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void updateAsked() override;
    void startWriter() override;

private:
    void showDeviceRows();
    void showVersionLabels();
    void writerFinished(bool success, const QString &message);

    DeviceType m_deviceType = DeviceType::PavlinKeyBoard;
    // The keyboard the page serves: its device entry's, else (an entry
    // without its object) the one the hub addresses.
    std::shared_ptr<PavlinKBDevice> servedKeyboard() const;
    // Whether the report being dispatched is the served keyboard's (or
    // none is: an answer handed in outside a dispatch).
    bool answersFromServed() const;

    std::unique_ptr<PavlinKBFirmwareUpdate> m_writer;
    DeviceHub *m_writerHub = nullptr;
    // The keyboard the running update was asked for (the one served at the
    // click), whatever the hub addresses by the time the file is there.
    std::weak_ptr<PavlinKBDevice> m_updateKeyboard;
};
