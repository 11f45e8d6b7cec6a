#include "models/lunden/LundenTopView.h"

#include "device/GamepadManager.h"

LundenTopView::LundenTopView(QWidget *parent)
    : FunctionTopView(tabsFor(GamepadManager::shared().currentPlatform), parent)
{
    setObjectName(QStringLiteral("LundenTopView"));
}

QList<FunctionType> LundenTopView::tabsFor(GamepadMode platform)
{
    return gamepadTabs(platform);
}
