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
    // Nothing cut, nothing drawn over another, in every window size.
    for (const QSize &size : windowSizes()) {
        SCOPED_TRACE(size.width());
        page.resize(size);
        h->settle();
        const QStringList cut = overflowingLabels(&page) + cutOffWidgets(&page) + overlappingTexts(&page);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
    KDeviceManager::shared().connectedDevice = DeviceType::None;
}
