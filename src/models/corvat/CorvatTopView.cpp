#include "models/corvat/CorvatTopView.h"

#include "device/GamepadManager.h"

CorvatTopView::CorvatTopView(QWidget *parent)
    : FunctionTopView(tabsFor(GamepadManager::shared().currentPlatform), parent)
{
    setObjectName(QStringLiteral("CorvatTopView"));
}

QList<FunctionType> CorvatTopView::tabsFor(GamepadMode platform)
{
    return gamepadTabs(platform) << FunctionType::light << FunctionType::gyroscope;
}
