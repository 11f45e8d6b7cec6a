/*
 * Wires an emulated device, a backend and the page together, so that a test can start an update
 * with start(), advance the scheduler and then look at holdsImage() and ends. The global managers
 * are set up by the constructor and used by the page, so two rigs alive at once would overwrite
 * each other's setup.
 */
#pragma once

// The mouse's firmware page on an emulated CFU mouse (or receiver), on
// virtual time: the shared CFU update is pointed at the rig's backend.

#include "models/mouse/MouseUpdateVC.h"

#include "device/GlobalTool.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedCfuDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/AppConfig.h"
#include "update/UpdateManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

class MouseCfuRig
{
public:
    explicit MouseCfuRig(VirtualScheduler &scheduler, bool receiver = false)
        : m_scheduler(scheduler), m_backend(&scheduler), m_receiver(receiver)
    {
        const quint16 pid = receiver ? UpdateManager::receiverProductId : UpdateManager::mouseProductId;
        const quint16 vid = AppConfig::makerVendorId();
        m_backend.setMatchingList({{vid, pid}});
        HidDeviceInfo info;
        info.vendorId = vid;
        info.productId = pid;
        info.usagePage = 0xFF0B;
        info.usage = 0x0104;
        device = std::make_unique<EmulatedCfuDevice>(info);
        device->setImageCheck(true);
        m_backend.start();
        content = QByteArray(300, '\0');
        // The bytes run 3, 10, 17 and so on, wrapping after 255 to 6, so misplaced blocks show up
        // in a comparison. With the two checksum bytes, low byte first, the content is 302 bytes
        // long.
        for (int i = 0; i < content.size(); ++i)
            content[i] = char((i * 7 + 3) & 0xFF);
        content += GlobalTool::littleEndianBytes(GlobalTool::crc16Modbus(content)).left(2);
        KDeviceManager::shared().setConnectedDevice(receiver ? DeviceType::MouseAdapter : DeviceType::Mouse);
        UpdateManager::shared()->setScheduler(&scheduler);
        replug();
        page = std::make_unique<MouseUpdateVC>();
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    ~MouseCfuRig()
    {
        // The page goes first because members are destroyed in reverse order: ends and the backend
        // would otherwise be gone before it, and the connected lambda writes to ends.
        page.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
    }

    // A CFU image: the 16-byte offer, then the content.
    QByteArray image() const
    {
        return QByteArray::fromHex("00000100" "02000001" "00000000" "02000000") + content;
    }
    void start(const QByteArray &file)
    {
        const QString path = m_dir.filePath(QStringLiteral("mouse-fw.bin"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(file);
        f.close();
        page->startUpdateFromFile(path);
    }
    void replug()
    {
        m_backend.plug(device.get());
        // Runs what is due after plugging in, before the update manager is configured on the
        // backend.
        m_scheduler.runDue();
        UpdateManager::shared()->configureCFUDeviceManager(
            &m_backend, m_receiver ? UpdateManager::receiverProductId : UpdateManager::mouseProductId);
    }
    // Compares with the content alone; the 16-byte offer is not part of the stored image.
    bool holdsImage() const { return device->completed() && device->image() == content; }
    void unplug() { m_backend.unplug(device.get()); }

    std::unique_ptr<EmulatedCfuDevice> device;
    std::unique_ptr<MouseUpdateVC> page;
    QByteArray content;
    QList<std::pair<bool, QString>> ends;

private:
    VirtualScheduler &m_scheduler;
    QTemporaryDir m_dir;
    EmulatedHidBackend m_backend;
    bool m_receiver;
};
