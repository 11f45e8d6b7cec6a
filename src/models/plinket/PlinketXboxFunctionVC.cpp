#include "models/plinket/PlinketXboxFunctionVC.h"

#include "kit/PageFactory.h"

#include <QLabel>

namespace {

const bool registeredPlinketXboxFunctionVC = [] {
    PageFactory::registerPage(QStringLiteral("PlinketXboxFunctionVC"), [] { return new PlinketXboxFunctionVC; });
    return true;
}();

ControllerFunctionPageOptions plinketXboxFunctionPageOptions()
{
    ControllerFunctionPageOptions options;
    options.family = PlinketXboxFunctionVC::family();
    options.pollIntervalMs = PlinketXboxFunctionVC::pollIntervalMs;
    return options;
}

} // namespace

PlinketTopView::PlinketTopView(QWidget *parent) : FunctionTopView(types(), parent)
{
    setObjectName(QStringLiteral("PlinketTopView"));
}

const QList<FunctionType> &PlinketTopView::types()
{
    static const QList<FunctionType> tabs{FunctionType::lundenMapping, FunctionType::lundenMacro,
                                          FunctionType::SOCD};
    return tabs;
}

PlinketXboxFunctionVC::PlinketXboxFunctionVC(QWidget *parent)
    : FunctionPageWithBar(plinketXboxFunctionPageOptions(), parent)
{
    setObjectName(QStringLiteral("PlinketXboxFunctionVC"));
    buildPage();
}

void PlinketXboxFunctionVC::setConfigModel(const GamepadSlotConfig &config)
{
    configModel = config;
    KSaveGamepadData::shared().currentGamepadConfig = config;
    titleDetailLb->setText(config.fileName.text());
    refreshTabs();
}
