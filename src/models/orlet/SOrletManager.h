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

// The Orlet controller's requests outside its firmware update (which runs
// on the block firmware engine, OrletFirmwareUpdate): the version query
// (81 05 21), the stick calibration start and end (81 00 36 / 81 00 38 in
// D-input mode, else 01 66 AA 00 36 / 38) and the calibration data the
// controller then reports on its own.
//
// One instance per hub (of()), registered as the hub's SOrlet data manager:
// every report of the controller and its boot loader reaches
// handleInputReport() on the GUI thread. Each request ends exactly once in
// its completion: with the answer, or with nothing (false) when no
// controller is connected, it goes, or no answer comes within
// answerTimeoutMs. A new request of the same kind replaces the one waiting
// (which completes with nothing).
class SOrletManager : public QObject
{
    Q_OBJECT
public:
    static SOrletManager *of(DeviceHub *hub = nullptr);
    ~SOrletManager() override;

    static constexpr int answerTimeoutMs = 4000;

    // The six version bytes (DevVersion), or nothing.
    void getVersion(std::function<void(std::optional<QByteArray>)> completion);
    // The boot loader's version record (cmd 5, 4 bytes at 0x01017040),
    // answered with the same six bytes.
    void readVersionRecord(std::function<void(std::optional<QByteArray>)> completion);
    // The controller's acknowledgement of the calibration start / end
    // (02 37 01: true), or false. The start goes to the controller
    // addressed then, and the end to that controller (false, nothing sent,
    // when it has left), whatever the hub addresses meanwhile; without a
    // start, the end goes to the controller addressed.
    void startCalibration(std::function<void(bool)> completion);
    void endCalibration(std::function<void(bool)> completion);

    // Every calibration data report, whole (set by the stick check page).
    std::function<void(const QByteArray &)> handlerCheckData;

    void handleInputReport(const QByteArray &report);

    // The version bytes a report carries (81 05 21's answers), or nothing.
    static std::optional<QByteArray> versionBytes(const QByteArray &report);
    // Whether a report is calibration data (02 .., 81 66 A5, 01 00 00).
    static bool isCheckData(const QByteArray &report);

private:
    explicit SOrletManager(DeviceHub *hub);
    std::shared_ptr<GamepadDevice> device() const;
    void sendCalibration(const std::shared_ptr<GamepadDevice> &d, quint8 request, std::function<void(bool)> completion);
    void endVersion(std::optional<QByteArray> answer);
    void askVersion(const QByteArray &request, bool reportId, std::function<void(std::optional<QByteArray>)> completion);
    void endCheck(bool ok);

    QPointer<DeviceHub> m_hub;
    std::function<void(std::optional<QByteArray>)> m_versionDone;
    std::function<void(bool)> m_checkDone;
    SchedulerTimer m_versionTimer;
    SchedulerTimer m_checkTimer;
    // The controllers the version and calibration requests out went to,
    // and the one calibrating (from the start to the end).
    qint32 m_versionFrom = 0;
    qint32 m_checkFrom = 0;
    std::weak_ptr<GamepadDevice> m_calibrated;
    bool m_calibrating = false;
};
