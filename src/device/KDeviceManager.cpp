#include "device/KDeviceManager.h"

#include <algorithm>

bool AllDeviceModel::holds(const QObject *object) const
{
    return object
        && (connectedPavlinDevice.data() == object || connectedLundenDevice.data() == object
            || connectedMouseDevice.data() == object);
}

KDeviceManager &KDeviceManager::shared()
{
    static KDeviceManager *instance = new KDeviceManager;
    return *instance;
}

void KDeviceManager::setConnectedDevice(DeviceType type)
{
    if (connectedDevice == type)
        return;
    connectedDevice = type;
    emit connectedDeviceChanged(type);
}

void KDeviceManager::setDevices(const QList<AllDeviceModel> &entries)
{
    devices = entries;
    emit devicesChanged();
}

void KDeviceManager::appendDevice(const AllDeviceModel &entry)
{
    devices.append(entry);
    emit devicesChanged();
}

qsizetype KDeviceManager::removeDevices(const std::function<bool(const AllDeviceModel &)> &match)
{
    const qsizetype removed = devices.removeIf(match);
    if (removed > 0)
        emit devicesChanged();
    return removed;
}

void KDeviceManager::sortDevices()
{
    sortByCarouselRank(devices);
    emit devicesChanged();
}

void KDeviceManager::sortByCarouselRank(QList<AllDeviceModel> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const AllDeviceModel &a, const AllDeviceModel &b) {
        return carouselRank(a.device) < carouselRank(b.device);
    });
}
