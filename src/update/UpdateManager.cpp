#include "update/UpdateManager.h"

#include "platform/Logging.h"

#include <QCoreApplication>

UpdateManager *UpdateManager::shared()
{
    static QPointer<UpdateManager> manager;
    if (!manager)
        manager = new UpdateManager(QCoreApplication::instance());
    return manager;
}

UpdateManager::UpdateManager(QObject *parent) : QObject(parent) {}

UpdateManager::~UpdateManager() = default;

void UpdateManager::configureCFUDeviceManager(HidBackend *backend, quint16 productId)
{
    CfuDeviceConfiguration config = CfuDeviceConfiguration::preset();
    config.productId = productId;
    configureCFUDeviceManager(backend, config);
}

void UpdateManager::configureCFUDeviceManager(HidBackend *backend, const CfuDeviceConfiguration &config)
{
    auto manager = std::make_unique<CfuDeviceManager>(backend, config);
    if (config.productId == receiverProductId)
        m_deviceReceiverManager = std::move(manager);
    else
        m_deviceManager = std::move(manager);
}

void UpdateManager::updateDevice(const QByteArray &file, Completion completion)
{
    update(m_deviceManager.get(), file, std::move(completion));
}

void UpdateManager::updateReceiver(const QByteArray &file, Completion completion)
{
    update(m_deviceReceiverManager.get(), file, std::move(completion));
}

void UpdateManager::end(const Completion &completion, bool success, const QString &detail)
{
    debugLog() << (success ? "update successfully" : "update failed") << detail;
    if (completion)
        completion(success, detail);
    emit updateFinished(success, detail);
}

void UpdateManager::update(CfuDeviceManager *manager, const QByteArray &file, Completion completion)
{
    if (m_current)
        return end(completion, false, QStringLiteral("An update is already running"));
    if (!manager)
        return end(completion, false, QStringLiteral("No CFU device manager is configured"));
    const QList<HidDeviceInfo> devices = manager->devices();
    if (devices.isEmpty())
        return end(completion, false, QStringLiteral("No CFU device is connected"));
    const auto image = CfuFirmwareImage::make(file.left(Cfu::offerSize), file.mid(Cfu::offerSize));
    if (!image)
        return end(completion, false, QStringLiteral("The firmware file is shorter than %1 bytes").arg(Cfu::offerSize));

    auto *run = new CfuUpdate(manager->backend(), devices.first(), manager->configuration(),
                              {CfuImageUpdate{*image, true, false}}, this);
    if (m_scheduler)
        run->setScheduler(m_scheduler);
    m_current = run;
    connect(run, &CfuUpdate::progressChanged, this, &UpdateManager::progressChanged);
    connect(run, &CfuUpdate::finished, this, [this, run, completion](bool success, const QString &detail) {
        m_current = nullptr;
        run->deleteLater();
        end(completion, success, detail);
    });
    run->start();
}
