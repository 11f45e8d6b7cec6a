#include "models/plinket/PlinketXboxFunctionVC.h"

#include "app/PageFactory.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "gamepad/views/FunctionTabPage.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>

namespace {

const bool registered = [] {
    PageFactory::registerPage(QStringLiteral("PlinketXboxFunctionVC"), [] { return new PlinketXboxFunctionVC; });
    return true;
}();

constexpr int kTitleWidth = 200;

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
    : BaseVC(parent), backBtn(new KBackTextImgButton(this)),
      titleLb(makeFunctionTitleLabel(L(QStringLiteral("当前配置")), this)),
      titleDetailLb(makeFunctionTitleLabel(QString(), this)),
      m_poll(new ControllerInputPoll(this, pollIntervalMs))
{
    setObjectName(QStringLiteral("PlinketXboxFunctionVC"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("PlinketXboxFunctionVC { background: #000000; }"));
    FunctionPage::setupBackButton(backBtn);
    titleLb->setObjectName(QStringLiteral("functionTitle"));
    titleDetailLb->setObjectName(QStringLiteral("functionTitleDetail"));
    makeTopView();
    for (FunctionType type : PlinketTopView::types())
        m_tabs.insert(type, FunctionTabPages::makeOrStandIn(family(), type, this));
    showHeader();
    installHandlers();
    layoutPage();
    if (HIDManager *hub = HIDManager::shared())
        connect(hub, &HIDManager::usbDisconnected, this, &PlinketXboxFunctionVC::removeTimer);
}

PlinketXboxFunctionVC::~PlinketXboxFunctionVC()
{
    m_poll->stop();
    // The mapping tab holds the poll while it lives; the next page starts free.
    GamepadManager::shared().controlNeedStop = false;
}

void PlinketXboxFunctionVC::makeTopView()
{
    delete topView;
    topView = new PlinketTopView(this);
    topView->show();
}

void PlinketXboxFunctionVC::setConfigModel(const GamepadSlotConfig &config)
{
    configModel = config;
    KSaveGamepadData::shared().currentGamepadConfig = config;
    titleDetailLb->setText(config.fileName.text());
    m_tabs.refreshAll();
}

void PlinketXboxFunctionVC::selectTab(FunctionType type)
{
    if (type == functionType && m_tabs.isShown(type))
        return;
    functionType = type;
    topView->select(type);
    showSelectedView();
}

void PlinketXboxFunctionVC::showSelectedView()
{
    m_tabs.show(functionType, FunctionPage::contentRect(size()), isVisible());
}

void PlinketXboxFunctionVC::showHeader()
{
    FunctionPage::showTitle(titleLb, KSaveKeyData::shared().isNeedSync);
    FunctionPage::retranslateBackButton(backBtn);
    backBtn->applyEnabled();
    titleDetailLb->setText(configModel.fileName.text());
    titleDetailLb->setAccessibleName(titleLb->text() + QLatin1Char(' ') + titleDetailLb->text());
}

void PlinketXboxFunctionVC::refreshUI()
{
    showHeader();
    makeTopView();
    installHandlers();
    functionType = FunctionType::lundenMapping;
    topView->select(functionType);
    layoutPage();
    showSelectedView();
}

void PlinketXboxFunctionVC::installHandlers()
{
    QPointer<PlinketXboxFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->back();
    };
    topView->selecHandle = [self](FunctionType type) {
        if (self)
            self->selectTab(type);
    };
}

void PlinketXboxFunctionVC::layoutPage()
{
    topView->setGeometry(FunctionPage::topViewRect(width(), int(PlinketTopView::types().size())));
    backBtn->setGeometry(0, 0, 80, 80);
    FunctionPage::layoutHeader(titleLb, titleDetailLb, nullptr, kTitleWidth);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(FunctionPage::contentRect(size()));
    backBtn->raise();
}

void PlinketXboxFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void PlinketXboxFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    if (event->spontaneous())
        return;
    installHandlers();
    // The opener may have changed which profile this is since the page was made.
    showHeader();
    functionType = FunctionType::lundenMapping;
    topView->select(functionType);
    m_tabs.forgetShown();
    showSelectedView();
    m_poll->start();
}

void PlinketXboxFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (!event->spontaneous())
        m_tabs.hideShown();
}

void PlinketXboxFunctionVC::back()
{
    removeTimer();
    dismiss();
}

void PlinketXboxFunctionVC::removeTimer() { m_poll->stop(); }
