#pragma once

#include "device/DevVersion.h"
#include "device/GamepadHeader.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <functional>
#include <memory>
#include <optional>

class DeviceHub;
class KTextLineButton;
class LundenFirmwareUpdate;

// The firmware page of the Lunden family: the controller and its
// bootloader, the charging dock's bootloader, the receiver and its
// bootloader. It shows the connected device and the version it answers,
// lists the server's firmware for the kind (a bootloader asks for the
// firmware of its device in normal mode), downloads the chosen file or
// takes a local .dat file, and hands the file's segments to the Lunden
// firmware update, whose progress and end it shows.
//
// One update at a time: a click, or a local file, while one runs is
// refused. Every update ends in finishUpdate() with the writer's message;
// the page is then idle and the update flag cleared. A controller written
// in its bootloader restarts into its firmware and the page closes.
class LundenUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit LundenUpdateVC(QWidget *parent = nullptr);
    ~LundenUpdateVC() override;

    void installHandlers() override;
    void showVersion(const DevVersion &version) override;
    void handleBootReply(int command, quint16 value, const QByteArray &payload) override;
    static bool servesDeviceKind(DeviceType kind);
    // The firmware type the server is asked for: a bootloader asks for its
    // device's firmware.
    static int firmwareTypeFor(DeviceType kind);
    // The version request of each kind (none for other kinds).
    static std::optional<GamepadHeader> versionQuery(DeviceType kind);
    // The version read of `kind` as a request awaiting its own answer.
    static std::optional<ControllerAsk::Request> versionRequest(DeviceType kind);
    static ImgStatusName rowPicturesFor(DeviceType kind);
    // The device's name without its bootloader mark.
    static QString rowNameFor(DeviceType kind);

    // The writer, once an update has started.
    LundenFirmwareUpdate *firmwareUpdate() const { return m_writer.get(); }

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override { return rowPicturesFor(kind); }
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
    QString rowTitle(DeviceType kind) const override { return rowNameFor(kind); }
    std::optional<AllDeviceModel> entryOfKind(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;
    QStringList localFilePatterns() const override { return {QStringLiteral("*.dat")}; }

private:
    void writerFinished(bool success, const QString &message);
    bool leavesAfterUpdate() const override { return m_closing; }

    std::unique_ptr<LundenFirmwareUpdate> m_writer;
    DeviceHub *m_writerHub = nullptr;
    // The kind being written (the page's device may change under it).
    DeviceType m_writingKind = DeviceType::None;
    // The update ended in the page's closing.
    bool m_closing = false;
};
