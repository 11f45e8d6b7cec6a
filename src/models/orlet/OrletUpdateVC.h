#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <QSet>
#include <memory>

class OrletFirmwareUpdate;

// The firmware page of the Orlet controller and joystick (and their boot
// loaders; the Corvat wireless boot loader's list is shown without a
// writer). It asks the device for its version (the controller's 81 05 21 or
// its boot loader's version record, the joystick's 81 05 04 or its boot
// loader's query), lists the server's files for its firmware type (78, 109,
// 1109, 1001), and hands the chosen file's segments to the Orlet writer of
// the kind. The shared update page does the list, the download, the busy
// state, the progress and the outcome; this page states what differs.
class OrletUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit OrletUpdateVC(QWidget *parent = nullptr);
    ~OrletUpdateVC() override;

    static constexpr int lightReportDelayMs = 2000;
    // How long after its update the page waits for the controller to come
    // back from its restart (and then reads its version).
    static constexpr int restartWaitMs = 15000;

    void showVersion(const DevVersion &version) override;
    // The version the boot manager's console-style query gave (controllers
    // and joysticks outside D-input mode); the product id is the
    // controller's.
    void showBootManagerVersion(quint16 mainVersion, quint16 betaNumber);
    void installHandlers() override;
    static bool servesDeviceKind(DeviceType kind);
    static int firmwareTypeFor(DeviceType kind);
    static ImgStatusName rowPicturesFor(DeviceType kind);

    // Whether the chosen file is the version and beta the device runs (the
    // update button then says so instead of updating).
    bool isAlreadyInstalled() const;

    int version = 0;
    int beta = 0;
    quint16 pid = 0;

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override { return rowPicturesFor(kind); }
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;

private:
    void versionAnswered(std::optional<QByteArray> bytes, bool lightAfter);
    void queryBootVersion(bool lightAfter);
    void awaitRestart(qint32 updatedId, const QSet<qint32> &beside);
    // The devices listed now other than `updatedId`.
    static QSet<qint32> besideIds(qint32 updatedId);
    void sendLightReport();

    std::unique_ptr<OrletFirmwareUpdate> m_writer;
    QMetaObject::Connection m_restartWatch;
    // The devices beside the one being updated, gathered while it runs.
    QSet<qint32> m_besideUpdate;
    QMetaObject::Connection m_besideWatch;
    quint64 m_restartWatchRun = 0;
};
