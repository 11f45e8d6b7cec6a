#include "models/plinket_pro/PlinketProFunctionVC.h"

#include "models/plinket_pro/PlinketProSession.h"
#include "models/plinket_pro/PlinketProTabBar.h"

#include "app/PageFactory.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "gamepad/views/FunctionTabPage.h"
#include "kit/FunctionBtnView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QPointer>

namespace {

constexpr int kTitleWidth = 200;

} // namespace

PlinketProFunctionVC::PlinketProFunctionVC(QWidget *parent)
    : BaseVC(parent), backBtn(new KBackTextImgButton(this)),
      titleLb(makeFunctionTitleLabel(L(QStringLiteral("当前配置")), this)),
      titleDetailLb(makeFunctionTitleLabel(QString(), this)),
      configModel(KSaveGamepadData::shared().currentPlinketProConfig), m_poll(new ControllerInputPoll(this, pollIntervalMs))
{
    setObjectName(QStringLiteral("PlinketProFunctionVC"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("PlinketProFunctionVC { background: #000000; }"));
    backBtn->setObjectName(QStringLiteral("functionBack"));
    titleLb->setObjectName(QStringLiteral("functionTitle"));
    titleDetailLb->setObjectName(QStringLiteral("functionTitleDetail"));
    titleLb->hide();
    titleDetailLb->hide();
    titleDetailLb->setText(configModel.fileName.text());
    makeTopView();
    for (FunctionType type : PlinketProTopView::types())
        m_tabs.insert(type, FunctionTabPages::makeOrStandIn(family(), type, this));
    showHeader();
    installHandlers();
    layoutPage();
    if (HIDManager *hub = HIDManager::shared())
        connect(hub, &HIDManager::usbDisconnected, this, &PlinketProFunctionVC::removeTimer);
}

PlinketProFunctionVC::~PlinketProFunctionVC()
{
    m_poll->stop();
    // The mapping tab held the poll; the next function page starts free.
    GamepadManager::shared().controlNeedStop = false;
}

void PlinketProFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("PlinketProFunctionVC"), [] { return new PlinketProFunctionVC; });
}

void PlinketProFunctionVC::makeTopView()
{
    delete topView;
    topView = new PlinketProTopView(this);
    topView->show();
}

void PlinketProFunctionVC::applyConfigModel()
{
    titleDetailLb->setText(configModel.fileName.text());
    KSaveGamepadData::shared().currentPlinketProConfig = configModel;
    m_tabs.refreshAll();
}

void PlinketProFunctionVC::selectTab(FunctionType type)
{
    if (type == functionType && m_tabs.isShown(type))
        return;
    functionType = type;
    topView->select(type);
    showFunction();
}

void PlinketProFunctionVC::showFunction()
{
    m_tabs.show(functionType, FunctionPage::contentRect(size()), isVisible());
}

void PlinketProFunctionVC::showHeader()
{
    FunctionPage::showTitle(titleLb, KSaveKeyData::shared().isNeedSync);
    backBtn->imageView->setImageName(QStringLiteral("back"));
    FunctionPage::retranslateBackButton(backBtn);
    backBtn->applyEnabled();
    titleDetailLb->setText(configModel.fileName.text());
}

void PlinketProFunctionVC::refreshUI()
{
    showHeader();
    makeTopView();
    // A new mapping tab in the new language; the other tabs stay.
    FunctionTabPage *old = m_tabs.page(FunctionType::lundenMapping);
    m_tabs.insert(FunctionType::lundenMapping,
                  FunctionTabPages::makeOrStandIn(family(), FunctionType::lundenMapping, this));
    delete old;
    installHandlers();
    functionType = FunctionType::lundenMapping;
    topView->select(functionType);
    layoutPage();
    showFunction();
}

void PlinketProFunctionVC::installHandlers()
{
    QPointer<PlinketProFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->back();
    };
    topView->selecHandle = [self](FunctionType type) {
        if (self)
            self->selectTab(type);
    };
}

void PlinketProFunctionVC::layoutPage()
{
    topView->setGeometry(FunctionPage::topViewRect(width(), int(PlinketProTopView::types().size())));
    backBtn->setGeometry(0, 0, 80, 80);
    FunctionPage::layoutHeader(titleLb, titleDetailLb, nullptr, kTitleWidth);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(FunctionPage::contentRect(size()));
    backBtn->raise();
}

void PlinketProFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void PlinketProFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    installHandlers();
    functionType = FunctionType::lundenMapping;
    topView->select(functionType);
    m_tabs.forgetShown();
    showFunction();
    m_poll->start();
}

void PlinketProFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    m_tabs.hideShown();
}

void PlinketProFunctionVC::back()
{
    removeTimer();
    PlinketProSession::close();
    dismiss();
}

void PlinketProFunctionVC::removeTimer() { m_poll->stop(); }
