// The Sowden's firmware page (device, firmware list, no update). In the
// shell's tests a sample family stands in for the Sowden's descriptor, so
// the page is shown on its own.

#include "app/Screenshots.h"

#include "models/sowden/SowdenUpdateVC.h"

#include "device/KDeviceManager.h"

TEST_P(Screenshots, SowdenUpdatePage)
{
    KDeviceManager::shared().connectedDevice = DeviceType::S_Sowden;
    SowdenUpdateVC page;
    page.resize(1100, 720);
    page.show();
    h->settle();
    save(&page, QStringLiteral("sowden-update"));
    KDeviceManager::shared().connectedDevice = DeviceType::None;
}
