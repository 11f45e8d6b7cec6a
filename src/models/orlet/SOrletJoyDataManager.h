#pragma once

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class GamepadDevice;
class DeviceHub;

// The Orlet joystick's requests outside its firmware update: the version
// query (81 05 04 in D-input mode, 05 00 16 01 00 04 0C in its boot loader),
// the stick calibration start (81 05 01 36, accepted with 36 00 00 36) and
// the check data it reports (00 00 0F ...) while the check page polls it
// (81 05 02 36).
//
// One instance per hub (of()), the hub's SOrletJoy data manager. Each
// request ends once in its completion: the answer, or nothing (the start:
// why not) when no joystick is connected, it goes or no answer comes within
// answerTimeoutMs; a new request of the same kind replaces the waiting one.
// The request gate of the joystick is never closed: its replies are read
// whenever they come.
class SOrletJoyDataManager : public QObject
{
    Q_OBJECT
public:
    static SOrletJoyDataManager *of(DeviceHub *hub = nullptr);
    ~SOrletJoyDataManager() override;

    static constexpr int answerTimeoutMs = 4000;

    // Boot loader: the version bytes of 10 00 16 (7 bytes from 8); D-input:
    // those of 10 05 04 (6 bytes from 3).
    void getVersion(bool bootLoader, std::function<void(std::optional<QByteArray>)> completion);
    // How a calibration start ends: the joystick took it (36 00 00 36),
    // refused it (another status: the stick is not centred), did not answer
    // within answerTimeoutMs, was not there or left meanwhile, or the start
    // was replaced by a newer one.
    enum class StartResult { accepted, refused, noAnswer, noJoystick, replaced };
    void startCalibration(std::function<void(StartResult)> completion);
    // One check-data poll (no answer of its own is awaited), to the
    // joystick the last start went to (none while it is gone).
    void pollCheckData();

    std::function<void(const QByteArray &)> handlerCheckData;

    void handleInputReport(const QByteArray &report);

private:
    explicit SOrletJoyDataManager(DeviceHub *hub);
    std::shared_ptr<GamepadDevice> device() const;
    void endVersion(std::optional<QByteArray> answer);
    void endStart(StartResult result);

    QPointer<DeviceHub> m_hub;
    std::function<void(std::optional<QByteArray>)> m_versionDone;
    std::function<void(StartResult)> m_startDone;
    SchedulerTimer m_versionTimer;
    SchedulerTimer m_startTimer;
    // The joysticks the requests out went to, and the one calibrating.
    qint32 m_versionFrom = 0;
    qint32 m_startFrom = 0;
    std::weak_ptr<GamepadDevice> m_calibrated;
};
