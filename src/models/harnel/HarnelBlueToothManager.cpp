/*
 * Passes input reports on to the receiver manager of the hub last set.
 */
#include "models/harnel/HarnelBlueToothManager.h"

#include "device/DeviceHub.h"
#include "device/ReceiverManager.h"

void HarnelBlueToothManager::setHub(DeviceHub *hub)
{
    m_hub = hub;
}

HarnelBlueToothManager &HarnelBlueToothManager::shared()
{
    // Allocated once and not deleted, so no static destructor ends it at exit.
    static HarnelBlueToothManager *manager = new HarnelBlueToothManager;
    return *manager;
}

void HarnelBlueToothManager::handleInputReport(const QByteArray &report)
{
    if (m_hub)
        m_hub->receiverManager().handleInputReport(report);
}
