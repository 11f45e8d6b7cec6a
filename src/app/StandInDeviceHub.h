#pragma once

#include "app/DeviceHubPort.h"
#include "platform/HidBackend.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

// A small hub for the shell to run on until the HID hub adapter is wired:
// it keeps one entry per arrived device that `identify` recognises, removes
// it on removal, writes controller commands to the entry on show and hands
// input reports to `onInputReport`. With the default identification it
// recognises nothing.
class StandInDeviceHub : public DeviceHubPort
{
    Q_OBJECT
public:
    explicit StandInDeviceHub(QObject *parent = nullptr);

    // The entry for an arriving device, or nothing to ignore it.
    std::function<std::optional<HomeEntry>(const HidDeviceInfo &)> identify;
    // Every input report of a listed device.
    std::function<void(qint32 id, const QByteArray &report)> onInputReport;

    void addDeviceObservers(HidBackend *backend) override;
    QList<HomeEntry> devices() const override { return m_devices; }
    void sortDevices() override;
    DeviceType connectedDevice() const override { return m_connected; }
    void setConnectedDevice(DeviceType type) override { m_connected = type; }
    void applyEntry(const HomeEntry &entry) override;
    void updateEntryVersion(qint32 id, int version, int beta, int pid) override;
    bool isUpdateStatus() const override { return m_updating; }
    void setUpdateStatus(bool on) override { m_updating = on; }
    int currentPlatform() const override { return m_platform; }
    void setCurrentPlatform(int platform) override { m_platform = platform; }
    bool hasController() const override { return m_controllerId != 0; }
    bool sendControllerCommand(quint16 command, quint16 param, const QByteArray &payload) override;
    bool sendControllerHeader(quint16 cmd, quint16 params, quint16 len, quint32 totalLen, quint32 offset) override;
    void setAnswerHandler(Answer answer, AnswerHandler handler) override;

    // Runs the handler installed for `answer` (the tests' way to answer).
    bool deliverAnswer(Answer answer, quint16 command, const QByteArray &data);
    bool subscribed() const { return m_backend != nullptr; }

private:
    void arrived(const HidDeviceInfo &info);
    void removed(qint32 id);
    bool writeHeader(quint16 cmd, quint16 params, quint16 len, quint32 totalLen, quint32 offset,
                     const QByteArray &payload);

    QPointer<HidBackend> m_backend;
    QList<HomeEntry> m_devices;
    DeviceType m_connected = DeviceType::None;
    bool m_updating = false;
    int m_platform = PlatformCode::none;
    qint32 m_controllerId = 0;
    QHash<int, AnswerHandler> m_handlers;
};
