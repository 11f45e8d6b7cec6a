#include "models/lunden/LundenTopView.h"

#include "device/GamepadManager.h"

LundenTopView::LundenTopView(QWidget *parent)
    : FunctionTopView(tabsFor(GamepadManager::shared().currentPlatform), parent)
{
    setObjectName(QStringLiteral("LundenTopView"));
}

QList<FunctionType> LundenTopView::tabsFor(GamepadMode platform)
{
    using F = FunctionType;
    QList<F> tabs{F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger};
    if (platform != GamepadMode::dinputMode)
        tabs.append(F::lundenVibration);
    return tabs;
}
