#pragma once

#include "device/DevVersion.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "platform/Scheduler.h"

#include <memory>

class SGassinFirmwareUpdate;
class DeviceHub;

// The firmware page of the SGassin controller (running its firmware or in
// its bootloader) and of its receiver. It shows the connected device and the
// version it answers (asked twice, 0.5 s apart; the bootloader's read from
// its version word), lists the server's firmware for the kind (the
// bootloader asks for the controller's), downloads the chosen file and hands
// all its segments to the SGassin firmware update, whose progress and end it
// shows.
//
// One update at a time: a click while one runs is refused. Every update
// ends in finishUpdate(), which leaves the busy state. A controller that
// took its new firmware restarts: the page says so for 8 s, then ends the
// update and closes.
class SGassinUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit SGassinUpdateVC(QWidget *parent = nullptr);
    ~SGassinUpdateVC() override;

    void installHandlers() override;
    void showVersion(const DevVersion &version) override;
    void handleBootReply(int command, quint16 value, const QByteArray &payload) override;

    static bool servesDeviceKind(DeviceType kind);
    static int firmwareTypeFor(DeviceType kind);
    static ImgStatusName rowPicturesFor(DeviceType kind);
    // The device's name ("Corvat蓝牙手柄", its bootloader's with " Boot").
    static QString nameFor(DeviceType kind);

    SGassinFirmwareUpdate *firmwareUpdate() const { return m_writer.get(); }

    static constexpr int versionRepeatMs = 500;
    static constexpr int restartNoticeMs = 8000;

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override { return rowPicturesFor(kind); }
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
    QString pageTitle(DeviceType kind) const override { return nameFor(kind); }
    QString rowTitle(DeviceType kind) const override { return nameFor(kind); }
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;
    bool leavesAfterUpdate() const override { return m_closing; }

private:
    void writerFinished(bool success, const QString &message);
    // The controller took its new firmware: the update ends in the page's
    // closing.
    bool m_closing = false;

    std::unique_ptr<SGassinFirmwareUpdate> m_writer;
    DeviceHub *m_writerHub = nullptr;
    DeviceType m_writingKind = DeviceType::None;
    SchedulerTimer m_versionRepeat;
    SchedulerTimer m_restartNotice;
};

// Registers "SGassinUpdateVC" with the page factory.
void registerSGassinUpdatePage();
