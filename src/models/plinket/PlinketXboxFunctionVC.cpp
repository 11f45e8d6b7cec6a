#include "models/plinket/PlinketXboxFunctionVC.h"

#include "gamepad/views/ControllerMacroTabPage.h"
#include "kit/PageFactory.h"
#include "models/plinket/PlinketXboxMappingView.h"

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
    // A change on the macro tab (a macro bound, taken off, renamed, deleted)
    // may end while the mapping tab is shown, which read the macros as it
    // came up: it reads them again, at once when shown, else when next shown.
    auto *macros = qobject_cast<ControllerMacroTabPage *>(tabPage(FunctionType::lundenMacro));
    auto *mapping = qobject_cast<PlinketXboxMappingView *>(tabPage(FunctionType::lundenMapping));
    if (macros && mapping)
        connect(macros, &ControllerMacroTabPage::changeEnded, mapping, [mapping] { mapping->reloadModel(); });
}

void PlinketXboxFunctionVC::setConfigModel(const GamepadSlotConfig &config)
{
    configModel = config;
    KSaveGamepadData::shared().currentGamepadConfig = config;
    titleDetailLb->setText(config.fileName.text());
    refreshTabs();
}
