#pragma once

#include "device/DeviceType.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class GamepadDevice;
class DeviceHub;

// Identifies a controller-class device from its product-id reply: sends the
// identity queries and turns the bootloader, custom and console-style
// identity reports into device kinds.
//
// Each query is tied to the device it was sent to: a recognised report is
// delivered only to the oldest query of the device that sent it. A query
// whose device leaves, whose request the device's watchdog gives up, or that
// is still unanswered after the watchdog's 7 s (another report may have
// stopped the request's resends), is answered with no type (std::nullopt)
// and dropped.
class BootManager : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<DeviceType>)>;

    explicit BootManager(DeviceHub *hub);

    // Sends the console-style query 01 66 AA 00 21 01 00 00 (report id 1)
    // through `device`, or through the hub's controller.
    void queryBootDevice(Callback callback);
    void queryBootDevice(GamepadDevice *device, Callback callback);
    // Sends the PID query header (cmd 8, len 4, totalLen 4), with 0x81 when
    // `needReportID`, then 0x05, through `device` or the hub's controller.
    void queryBootPid(bool needReportID, Callback callback);
    void queryBootPid(GamepadDevice *device, bool needReportID, Callback callback);

    // An identity report from device `deviceId`.
    void handleBootReport(qint32 deviceId, const QByteArray &report);
    // The type a report names, when it is an identity report of a known id.
    // Console-style reports also give the version and beta number.
    struct Parsed {
        DeviceType type;
        std::optional<std::pair<quint16, quint16>> versionBeta;
    };
    static std::optional<Parsed> parseBootReport(const QByteArray &report);

    void deviceRemoved(qint32 deviceId);

    quint16 Version = 0;
    quint16 beta = 0;

    int pendingQueries() const { return int(m_queries.size()); }

private:
    struct Query {
        quint64 serial;
        qint32 deviceId;
        Callback callback;
    };
    void addQuery(GamepadDevice *device, Callback callback);
    void finishQueriesOf(qint32 deviceId);
    void expire(quint64 serial);

    DeviceHub *m_hub;
    QList<Query> m_queries;
    quint64 m_nextSerial = 1;
    QList<QPointer<GamepadDevice>> m_watched;
};
