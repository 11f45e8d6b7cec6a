#include "models/plinket_pro/PlinketProFunctionVC.h"

#include "models/plinket_pro/PlinketProSession.h"

#include "kit/PageFactory.h"

#include <QLabel>

namespace {

constexpr int kPlinketProTitleWidth = 200;

} // namespace

PlinketProFunctionVC::PlinketProFunctionVC(QWidget *parent)
    : FunctionPageWithBar(family(), pollIntervalMs, kPlinketProTitleWidth, parent),
      configModel(KSaveGamepadData::shared().currentPlinketProConfig)
{
    setObjectName(QStringLiteral("PlinketProFunctionVC"));
    // The header keeps the slot's name but stays hidden.
    titleLb->hide();
    titleDetailLb->hide();
    buildPage();
}

void PlinketProFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("PlinketProFunctionVC"), [] { return new PlinketProFunctionVC; });
}

void PlinketProFunctionVC::applyConfigModel()
{
    titleDetailLb->setText(configModel.fileName.text());
    KSaveGamepadData::shared().currentPlinketProConfig = configModel;
    refreshTabs();
}

void PlinketProFunctionVC::leaving() { PlinketProSession::close(); }
