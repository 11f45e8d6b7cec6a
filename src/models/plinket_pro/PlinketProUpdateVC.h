#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <memory>
#include <optional>

class PlinketProDataManager;
class PlinketProFirmwareUpdate;

// The firmware page of the PlinketPro controller and its 2.4 GHz receiver,
// each also in its bootloader. It shows the device and the version it
// answers (0x21: the controller's at bytes 0-5, the receiver's at 12-17),
// lists the server's firmware (type 129 for the controller, 130 for the
// receiver), downloads the chosen file and splits it into segments. Before
// anything is written the device's product id is asked (0x08): a device of
// id 0x2062 takes any file, any other only a file with a segment for its
// id. The segments then go to the PlinketPro firmware update, whose
// progress the device list shows.
//
// Every update ends once, in the writer's end, a refused file, a device that
// does not answer or a device gone: the page says so, is idle again and the
// update flag is cleared. Success is only the writer's success.
class PlinketProUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    // `transport` nullptr: the program's PlinketPro transport.
    explicit PlinketProUpdateVC(PlinketProDataManager *transport = nullptr, QWidget *parent = nullptr);
    ~PlinketProUpdateVC() override;

    static bool servesDeviceKind(DeviceType kind);
    static bool isReceiver(DeviceType kind);
    static int firmwareTypeFor(DeviceType kind);
    // The version the page shows from a 0x21 answer; none below 26 bytes.
    static std::optional<DevVersion> versionFrom(const QByteArray &payload, DeviceType kind);
    // Whether a device answering `productId` takes `segments`.
    static bool fits(const QList<FirmwareModel> &segments, quint16 productId);

    void showVersion(const DevVersion &version) override;

    static QString mismatchText() { return QStringLiteral("固件与设备不匹配"); }

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override;
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
    QString pageTitle(DeviceType kind) const override;
    QString rowTitle(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;

    DeviceHub *controllerHub() const override;

private:
    PlinketProDataManager *transport() const;
    void productIdAnswered(const QByteArray &payload, const std::shared_ptr<GamepadDevice> &controller);
    void writerFinished(bool success, const QString &message);

    PlinketProDataManager *m_transport;
    std::unique_ptr<PlinketProFirmwareUpdate> m_writer;
    quint64 m_run = 0;
};
