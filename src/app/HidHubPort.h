#pragma once

#include "app/DeviceHubPort.h"

#include <QPointer>
#include <memory>

class HIDManager;
struct AllDeviceModel;

// The shell's view of the HID hub (HIDManager) and its device record
// (KDeviceManager). The hub is created in addDeviceObservers(), which
// start-up runs before the monitor starts.
class HidHubPort : public DeviceHubPort
{
    Q_OBJECT
public:
    explicit HidHubPort(QObject *parent = nullptr);
    ~HidHubPort() override;

    HIDManager *hub() const { return m_hub.get(); }

    void addDeviceObservers(HidBackend *backend) override;
    QList<HomeEntry> devices() const override;
    void sortDevices() override;
    DeviceType connectedDevice() const override;
    void setConnectedDevice(DeviceType type) override;
    void applyEntry(const HomeEntry &entry) override;
    void updateEntryVersion(qint32 id, int version, int beta, int pid) override;
    bool isUpdateStatus() const override;
    void setUpdateStatus(bool on) override;
    int currentPlatform() const override;
    void setCurrentPlatform(int platform) override;
    bool hasController() const override;
    bool sendControllerCommand(quint16 command, quint16 param, const QByteArray &payload) override;
    bool sendControllerHeader(quint16 cmd, quint16 params, quint16 len, quint32 totalLen, quint32 offset) override;
    void firmwareSettingChanged() override;
    void setAnswerHandler(Answer answer, AnswerHandler handler) override;

    static HomeEntry toHomeEntry(const AllDeviceModel &model);

private:
    std::unique_ptr<HIDManager> m_hub;
};
