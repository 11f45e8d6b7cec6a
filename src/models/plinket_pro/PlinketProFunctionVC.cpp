/*
 * Sets up the function page and keeps its copy of the edited slot in step with the shared
 * configuration. The options go to the base class first, then configModel is copied from the
 * shared data, and the constructor ends by building the page. Leaving the page closes the session.
 */
#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "models/plinket_pro/PlinketProSession.h"

#include "kit/PageFactory.h"

#include <QLabel>

namespace {

ControllerFunctionPageOptions plinketProFunctionPageOptions()
{
    ControllerFunctionPageOptions options;
    options.family = PlinketProFunctionVC::family();
    options.pollIntervalMs = PlinketProFunctionVC::pollIntervalMs;
    // The mapping tab is made again in the new language.
    options.remadeTabs = {FunctionType::lundenMapping};
    return options;
}

} // namespace

PlinketProFunctionVC::PlinketProFunctionVC(QWidget *parent)
    : FunctionPageWithBar(plinketProFunctionPageOptions(), parent),
      configModel(PlinketProConfigData::shared().currentPlinketProConfig)
{
    setObjectName(QStringLiteral("PlinketProFunctionVC"));
    // The header keeps the slot's name but stays hidden.
    titleLb->hide();
    titleDetailLb->hide();
    // Called here, not during base construction, when configModel would not exist yet and
    // profileName would not dispatch to this class.
    buildPage();
}

void PlinketProFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("PlinketProFunctionVC"), [] { return new PlinketProFunctionVC; });
}

void PlinketProFunctionVC::applyConfigModel()
{
    titleDetailLb->setText(configModel.fileName.text());
    // Stored before refreshTabs, so a tab that reads the shared configuration there finds the new
    // slot.
    PlinketProConfigData::shared().currentPlinketProConfig = configModel;
    refreshTabs();
}

void PlinketProFunctionVC::leaving() { PlinketProSession::close(); }
