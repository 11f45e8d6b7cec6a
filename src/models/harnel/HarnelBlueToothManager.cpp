#include "models/harnel/HarnelBlueToothManager.h"

#include "device/HIDManager.h"
#include "device/ReceiverManager.h"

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
