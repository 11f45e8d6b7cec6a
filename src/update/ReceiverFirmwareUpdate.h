#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/FirmwareSegments.h"

#include "device/DeviceType.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <memory>

class DeviceHub;
class GamepadDevice;
class ReceiverBootLink;

// The firmware update of the receivers, the Bluetooth adapter and the
// controllers that share their bootloader, on the block firmware engine in
// the receiver's framing: the mode request, a 2.5 s pause, then the
// engine's run (controller information, product id, the images with their
// identity and version words). The Merrow kind writes the first image only.
// On success the receiver manager shows its toast and restarts the receiver
// 2.5 s later.
//
// Every start ends exactly once in finished(): success, a refused image, a
// product id the update is not for, no answer after the resends, or the
// device's removal (also during the pause).
class ReceiverFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit ReceiverFirmwareUpdate(DeviceHub *hub, QObject *parent = nullptr);
    ~ReceiverFirmwareUpdate() override;

    // The images: the first, then the second.
    QList<FirmwareModel> images;
    // Bytes acknowledged so far, over both images.
    std::function<void(quint64)> progress;

    // Starts the update of `images` on the hub's connected controller, as
    // the kind shown. False (and finished() with the reason) when it cannot
    // start.
    bool start();
    // Starts the update of `images` on `receiver` (the device the update was
    // asked for, taken at the user's click), framed for `kind` (its device
    // entry's): every step of the run, the mode request and the restart
    // after it included, goes to that device whatever the hub addresses by
    // then. A null receiver, or one gone, ends the run as disconnected.
    bool start(DeviceType kind, const std::shared_ptr<GamepadDevice> &receiver);
    bool isRunning() const { return m_running; }
    const BlockFirmwareEngine &engine() const { return m_engine; }

    static constexpr int modePauseMs = 2500;
    // The text of a start without images.
    static QString noHeaderText() { return QStringLiteral("没有有效的固件头信息"); }

signals:
    void finished(bool success, const QString &message);

private:
    void end(bool success, const QString &message);

    QPointer<DeviceHub> m_hub;
    std::unique_ptr<ReceiverBootLink> m_link;
    BlockFirmwareEngine m_engine;
    SchedulerTimer m_pause;
    bool m_running = false;
};
