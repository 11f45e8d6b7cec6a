#pragma once

#include "device/DevVersion.h"
#include "device/GamepadHeader.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <memory>
#include <optional>

class CorvatFirmwareUpdate;
class DeviceHub;

// The firmware page of the Corvat controller (running its firmware or in
// its bootloader) and of its receiver. It shows the connected device and the
// version it answers, lists the server's firmware for the kind (the
// bootloader asks for the controller's firmware), downloads the chosen file
// and hands its first segment to the Corvat firmware update, whose progress
// and end it shows.
//
// One update at a time: a click while one runs is refused. Every update
// ends in finishUpdate() with the writer's message; the page is then idle
// and the update flag cleared. A language change only retranslates the
// page and asks for the list again; it never touches a running update.
class CorvatUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit CorvatUpdateVC(QWidget *parent = nullptr);
    ~CorvatUpdateVC() override;

    void installHandlers() override;
    void showVersion(const DevVersion &version) override;

    static bool servesDeviceKind(DeviceType kind);
    // The firmware type the server is asked for: the bootloader asks for
    // the controller's firmware.
    static int firmwareTypeFor(DeviceType kind);
    static ImgStatusName rowPicturesFor(DeviceType kind);
    // The version answers: the adapter's record (version and beta at bytes
    // 1-4), the device's own (bytes 0-2); none when shorter than 6 bytes.
    static std::optional<DevVersion> adapterVersion(const QByteArray &payload);
    // "当前固件版本 V1.23 beta 5"; a bootloader's reads "当前固件版本V…".
    static QString versionText(const DevVersion &version, bool bootloader);

    // The writer, once an update has started.
    CorvatFirmwareUpdate *firmwareUpdate() const { return m_writer.get(); }

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override { return rowPicturesFor(kind); }
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
    QString pageTitle(DeviceType kind) const override;
    QString rowTitle(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;

private:
    void writerFinished(bool success, const QString &message);

    std::unique_ptr<CorvatFirmwareUpdate> m_writer;
    DeviceHub *m_writerHub = nullptr;
};

// Registers "CorvatUpdateVC" with the page factory.
void registerCorvatUpdatePage();
