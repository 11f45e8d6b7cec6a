#include "models/corvat/CorvatTopView.h"

#include "device/GamepadManager.h"

CorvatTopView::CorvatTopView(QWidget *parent)
    : FunctionTopView(tabsFor(GamepadManager::shared().currentPlatform), parent)
{
    setObjectName(QStringLiteral("CorvatTopView"));
}

QList<FunctionType> CorvatTopView::tabsFor(GamepadMode platform)
{
    using F = FunctionType;
    QList<F> tabs{F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger};
    if (platform != GamepadMode::dinputMode)
        tabs.append(F::lundenVibration);
    tabs << F::light << F::gyroscope;
    return tabs;
}
