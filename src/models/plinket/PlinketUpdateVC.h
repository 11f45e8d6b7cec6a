#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <QByteArray>
#include <memory>
#include <optional>

class PlinketFirmwareUpdate;

// The firmware page of the Plinket arcade controller and its receiver, each
// also in its bootloader. It shows the version the device answers (the
// controller 0x100, the receiver its 02 22 report, a bootloader the version
// record it reads from flash), lists the server's firmware (type 101 for
// the controller, 102 for the receiver), downloads the chosen file, cuts it
// into at most three segments and hands them to the Plinket firmware
// update; the bytes written over the file's size are the progress.
//
// A receiver only takes a file with a segment for the product id its
// version names. Every update ends once (written, refused file, a file for
// another device, a silent or lost device): the page says so, is idle again
// and the update flag is cleared; success is only the writer's success.
class PlinketUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit PlinketUpdateVC(QWidget *parent = nullptr);
    ~PlinketUpdateVC() override;

    static bool servesDeviceKind(DeviceType kind);
    static bool isReceiver(DeviceType kind);
    static bool isBootloader(DeviceType kind);
    static int firmwareTypeFor(DeviceType kind);
    // The segments of a file: at most three, each inside the file.
    static std::expected<QList<FirmwareModel>, FirmwareParseError> segmentsOf(const QByteArray &file);
    // A version answer: the receiver's 8-byte form (version, beta u16, -,
    // product id) or the 6-byte form of the others (version, beta u8, -,
    // product id); none when shorter.
    struct Version {
        DevVersion version;
        quint16 pid = 0;
    };
    static std::optional<Version> versionFrom(const QByteArray &payload, bool receiverForm);
    // The written fraction of the file, 0…1.
    static double progressOf(quint32 written, qint64 fileSize);

    void showVersion(const DevVersion &version) override;
    void installHandlers() override;
    // The product id the device named in its version answer (receiver and
    // bootloaders; 0 until it answered).
    quint16 devicePid = 0;

    static QString mismatchText() { return QStringLiteral("固件与设备不匹配"); }

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override;
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
    QString pageTitle(DeviceType kind) const override;
    QString rowTitle(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override
    {
        return segmentsOf(file);
    }
    void startWriter() override;

private:
    void versionAnswered(const QByteArray &payload, DeviceType kind);
    void writerFinished(bool success, const QString &message);

    std::unique_ptr<PlinketFirmwareUpdate> m_writer;
    quint64 m_run = 0;
};
