#pragma once

#include "update/CfuUpdate.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/HidBackend.h"

// The CFU updates of the Pavlin Mirel mouse (product id 0x5205) and its
// receiver (0x5206). A firmware file is one CFU image: its first 16 bytes
// are the offer, the rest the content. The image is offered with "ignore
// version" set and "reset at once" clear. Every call ends once in its
// completion and in updateFinished(), also when it cannot start (no device
// manager, no device, a file shorter than 16 bytes, an update running), so
// the page that waits for it is never left waiting.
class UpdateManager : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 mouseProductId = 0x5205;
    static constexpr quint16 receiverProductId = 0x5206;

    using Completion = std::function<void(bool success, const QString &message)>;

    static UpdateManager *shared();
    explicit UpdateManager(QObject *parent = nullptr);
    ~UpdateManager() override;

    // Makes a device manager from the preset configuration with the given
    // product id; it replaces the one for that product id.
    void configureCFUDeviceManager(HidBackend *backend, quint16 productId);
    void configureCFUDeviceManager(HidBackend *backend, const CfuDeviceConfiguration &config);

    CfuDeviceManager *deviceManager() const { return m_deviceManager.get(); }
    CfuDeviceManager *deviceReceiverManager() const { return m_deviceReceiverManager.get(); }

    void setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }

    void updateDevice(const QByteArray &file, Completion completion = {});
    void updateReceiver(const QByteArray &file, Completion completion = {});
    bool isUpdating() const { return m_current != nullptr; }

    // Texts for the user (string-table keys).
    static QString successText() { return QStringLiteral("固件升级成功"); }
    static QString failureText() { return QStringLiteral("固件升级失败"); }

signals:
    void progressChanged(double fraction);
    // `detail` says why an update failed, for the update log.
    void updateFinished(bool success, const QString &detail);

private:
    void update(CfuDeviceManager *manager, const QByteArray &file, Completion completion);
    void end(const Completion &completion, bool success, const QString &detail);

    std::unique_ptr<CfuDeviceManager> m_deviceManager;
    std::unique_ptr<CfuDeviceManager> m_deviceReceiverManager;
    QPointer<CfuUpdate> m_current;
    Scheduler *m_scheduler = nullptr;
};
