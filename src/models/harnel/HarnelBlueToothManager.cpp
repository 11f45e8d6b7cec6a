#include "models/harnel/HarnelBlueToothManager.h"

#include "device/HIDManager.h"
#include "device/ReceiverManager.h"

void HarnelBlueToothManager::setHub(HIDManager *hub)
{
    m_hub = hub;
}

HarnelBlueToothManager &HarnelBlueToothManager::shared()
{
    static HarnelBlueToothManager *manager = new HarnelBlueToothManager;
    return *manager;
}

void HarnelBlueToothManager::handleInputReport(const QByteArray &report)
{
    if (m_hub)
        m_hub->receiverManager().handleInputReport(report);
}
