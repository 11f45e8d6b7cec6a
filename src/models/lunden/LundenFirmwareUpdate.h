#pragma once

#include "device/DeviceType.h"
#include "update/FirmwareSegments.h"

#include <QObject>
#include <expected>

class HIDManager;
class Scheduler;

// The firmware update of the Lunden family: the controller (normal mode and
// bootloader), its charging dock's bootloader and its receiver (normal mode
// and bootloader), each in its own sequence of commands on the block
// firmware engine; the receiver's image goes through the receiver firmware
// writer. The update page hands it the file's segments and shows its
// progress and end.
//
// Every start ends exactly once in finished(): success (the device is known
// to hold the image), a refused image, no answer, a refusal or the device's
// removal.
class LundenFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit LundenFirmwareUpdate(HIDManager *hub, QObject *parent = nullptr);
    ~LundenFirmwareUpdate() override;

    void setScheduler(Scheduler *scheduler);

    // Splits a Lunden firmware file into its segments (at most three).
    static std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file);

    // Starts writing `segments` to the hub's connected device, a device of
    // `kind`. False (and finished() with the reason) when it cannot start:
    // an update already runs, the image cannot be written to that kind, or
    // no device is connected.
    bool start(DeviceType kind, const QList<FirmwareModel> &segments);
    bool isRunning() const { return m_running; }

signals:
    // The written fraction, 0 to 1.
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    HIDManager *m_hub = nullptr;
    Scheduler *m_scheduler = nullptr;
    bool m_running = false;
};
