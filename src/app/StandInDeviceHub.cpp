/*
 * Keeps a list of recognised devices in step with a HidBackend and writes 64-byte command reports
 * to one chosen device. Arrivals pass through identify before they enter m_devices; applyEntry()
 * then picks the target by storing its id in m_controllerId, where 0 means none. Both send methods
 * go through writeHeader(), which fails until a backend and a target are set. Answers come in by
 * deliverAnswer(), which runs the handler stored for that kind.
 */
#include "app/StandInDeviceHub.h"

#include "platform/HidBackend.h"

#include <algorithm>

StandInDeviceHub::StandInDeviceHub(QObject *parent) : DeviceHubPort(parent)
{
    identify = [](const HidDeviceInfo &) { return std::optional<HomeEntry>{}; };
}

void StandInDeviceHub::addDeviceObservers(HidBackend *backend)
{
    // Dropping the old connections first also covers a second call with the same backend, which
    // would otherwise deliver each signal twice.
    if (m_backend)
        disconnect(m_backend, nullptr, this, nullptr);
    m_backend = backend;
    connect(backend, &HidBackend::deviceArrived, this, &StandInDeviceHub::arrived);
    connect(backend, &HidBackend::deviceRemoved, this, &StandInDeviceHub::removed);
    connect(backend, &HidBackend::inputReport, this, [this](qint32 id, const QByteArray &report) {
        if (onInputReport)
            onInputReport(id, report);
    });
}

void StandInDeviceHub::arrived(const HidDeviceInfo &info)
{
    const auto entry = identify ? identify(info) : std::nullopt;
    if (!entry)
        return;
    HomeEntry e = *entry;
    // The id from the backend replaces whatever identify filled in, since removal and writes find
    // the device by it.
    e.deviceId = info.id;
    m_devices.append(e);
    m_connected = e.device;
    emit USBConnect();
}

void StandInDeviceHub::removed(qint32 id)
{
    // During an update a removal leaves the list and the target as they are and sends no signal.
    if (m_updating)
        return;
    // This signal goes out for unlisted devices too; USBDisConnect follows only for a listed one,
    // once its entry is gone.
    emit usbDisconnected();
    const auto it = std::find_if(m_devices.begin(), m_devices.end(), [id](const HomeEntry &e) { return e.deviceId == id; });
    if (it == m_devices.end())
        return;
    m_devices.erase(it);
    if (m_controllerId == id)
        m_controllerId = 0;
    emit USBDisConnect();
}

void StandInDeviceHub::sortDevices()
{
    // The sort is stable, so devices of equal rank keep their present order.
    std::stable_sort(m_devices.begin(), m_devices.end(), [](const HomeEntry &a, const HomeEntry &b) {
        return carouselRank(a.device) < carouselRank(b.device);
    });
}

void StandInDeviceHub::applyEntry(const HomeEntry &entry)
{
    if (entry.deviceId != 0)
        m_controllerId = entry.deviceId;
}

void StandInDeviceHub::updateEntryVersion(qint32 id, int version, int beta, int pid)
{
    for (HomeEntry &e : m_devices) {
        if (e.deviceId == id) {
            e.version = version;
            e.beta = beta;
            e.pid = pid;
        }
    }
}

// Lays out the report with the low byte first: cmd at 2, params at 4, len at 6, totalLen at 10,
// offset at 14 and the payload from 18. A cmd of 0x1234 is stored as 0x34, 0x12. That leaves 64 -
// 18 = 46 bytes for the payload, and the copy loop stops there.
bool StandInDeviceHub::writeHeader(quint16 cmd, quint16 params, quint16 len, quint32 totalLen, quint32 offset,
                                   const QByteArray &payload)
{
    if (!m_backend || m_controllerId == 0)
        return false;
    QByteArray report(64, '\0');
    report[0] = char(0x81);
    report[1] = char(0x04);
    auto put16 = [&report](int at, quint16 v) {
        report[at] = char(v & 0xFF);
        report[at + 1] = char(v >> 8);
    };
    auto put32 = [&report](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            report[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put16(2, cmd);
    put16(4, params);
    put16(6, len);
    put16(8, 0);
    put32(10, totalLen);
    put32(14, offset);
    for (int i = 0; i < payload.size() && 18 + i < report.size(); ++i)
        report[18 + i] = payload[i];
    return m_backend->writeOutputReport(m_controllerId, report);
}

bool StandInDeviceHub::sendControllerCommand(quint16 command, quint16 param, const QByteArray &payload)
{
    return writeHeader(command, param, quint16(payload.size()), 0, 0, payload);
}

bool StandInDeviceHub::sendControllerHeader(quint16 cmd, quint16 params, quint16 len, quint32 totalLen, quint32 offset)
{
    return writeHeader(cmd, params, len, totalLen, offset, {});
}

void StandInDeviceHub::setAnswerHandler(Answer answer, AnswerHandler handler)
{
    m_handlers.insert(int(answer), std::move(handler));
}

bool StandInDeviceHub::deliverAnswer(Answer answer, quint16 command, const QByteArray &data)
{
    const auto it = m_handlers.constFind(int(answer));
    if (it == m_handlers.constEnd() || !*it)
        return false;
    const AnswerHandler h = *it; // the handler may replace itself
    h(command, data);
    return true;
}
