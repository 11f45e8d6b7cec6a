#include "models/lunden/LundenFunctionVC.h"

#include "models/lunden/LundenTopView.h"

#include "kit/PageFactory.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "gamepad/views/FunctionTabPage.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"

#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QPointer>

namespace {

const QString kFamily = QStringLiteral("lunden");

constexpr int kTitleWidth = 200;

bool isWireless() { return KSaveGamepadData::shared().connectType == ConnectionType::wireless; }

} // namespace

LundenFunctionVC::LundenFunctionVC(QWidget *parent)
    : BaseVC(parent), backBtn(new KBackTextImgButton(this)),
      titleLb(makeFunctionTitleLabel(L(QStringLiteral("当前配置")), this)),
      titleDetailLb(makeFunctionTitleLabel(QString(), this)), m_poll(new ControllerInputPoll(this))
{
    setObjectName(QStringLiteral("LundenFunctionVC"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("LundenFunctionVC { background: #000000; }"));
    m_poll->paused = [this] {
        const FunctionTabPage *tab = currentTab();
        return !tab || !tab->wantsInputPoll();
    };
    setupUI();
    makeTabPages();
    showConfigName();
    if (HIDManager *hub = HIDManager::shared())
        connect(hub, &HIDManager::usbDisconnected, this, &LundenFunctionVC::removeTimer);
}

LundenFunctionVC::~LundenFunctionVC()
{
    m_poll->stop();
    if (m_reportingOn && isWireless())
        sendKeyReportingSwitch(true);
}

void LundenFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("LundenFunctionVC"), [] { return new LundenFunctionVC; });
}

int LundenFunctionVC::tabCount() const
{
    return int(LundenTopView::tabsFor(GamepadManager::shared().currentPlatform).size());
}

void LundenFunctionVC::setupUI()
{
    FunctionPage::setupBackButton(backBtn);
    backBtn->clickHandle = [this] { back(); };
    titleLb->setObjectName(QStringLiteral("functionTitle"));
    titleDetailLb->setObjectName(QStringLiteral("functionTitleDetail"));
    buildTopView();
}

void LundenFunctionVC::buildTopView()
{
    if (topView) {
        topView->hide();
        topView->deleteLater();
    }
    topView = new LundenTopView(this);
    topView->show();
    QPointer<LundenFunctionVC> self(this);
    topView->selecHandle = [self](FunctionType type) {
        if (self)
            self->selectTab(type);
    };
    layoutPage();
}

void LundenFunctionVC::makeTabPages()
{
    using F = FunctionType;
    for (F type : {F::lundenMapping, F::lundenJoy, F::lundenTrigger, F::lundenVibration, F::lundenMacro}) {
        m_tabs.insert(type, FunctionTabPages::makeOrStandIn(kFamily, type, this));
    }
    showSelectedTab();
}

void LundenFunctionVC::setConfigModel(const GamepadSlotConfig &config)
{
    KSaveGamepadData::shared().currentGamepadConfig = config;
    showConfigName();
    m_tabs.refreshAll();
}

void LundenFunctionVC::showConfigName()
{
    titleDetailLb->setText(KSaveGamepadData::shared().currentGamepadConfig.fileName.text());
}

void LundenFunctionVC::selectTab(FunctionType type)
{
    FunctionTabPage *page = tabPage(type);
    if (type == functionType && page && !page->isHidden() && (m_tabs.shown() == page || !isVisible()))
        return;
    functionType = type;
    if (topView)
        topView->select(type);
    showSelectedTab();
}

void LundenFunctionVC::showSelectedTab()
{
    m_tabs.show(functionType, FunctionPage::contentRect(size()), isVisible());
}

void LundenFunctionVC::layoutPage()
{
    if (topView)
        topView->setGeometry(FunctionPage::topViewRect(width(), int(topView->tabs().size())));
    FunctionPage::layoutHeader(titleLb, titleDetailLb, nullptr, kTitleWidth);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(FunctionPage::contentRect(size()));
    backBtn->raise();
}

void LundenFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void LundenFunctionVC::refreshUI()
{
    FunctionPage::showTitle(titleLb, KSaveKeyData::shared().isNeedSync);
    FunctionPage::retranslateBackButton(backBtn);
    backBtn->applyEnabled();
    showConfigName();
    buildTopView();
    functionType = FunctionType::lundenMapping;
    showSelectedTab();
    m_tabs.refreshAll();
}

void LundenFunctionVC::installHandlers()
{
    QPointer<LundenFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->back();
    };
    if (topView)
        topView->selecHandle = [self](FunctionType type) {
            if (self)
                self->selectTab(type);
        };
}

void LundenFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    // The opener may have put the profile in place after making the page.
    showConfigName();
    functionType = FunctionType::lundenMapping;
    if (topView)
        topView->select(functionType);
    showSelectedTab();
    if (isWireless()) {
        m_reportingOn = true;
        sendKeyReportingSwitch(false);
        m_poll->start(wirelessPollDelayMs);
    } else {
        m_poll->start();
    }
}

void LundenFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    m_tabs.hideShown();
    if (m_reportingOn && isWireless())
        sendKeyReportingSwitch(true);
    m_reportingOn = false;
}

void LundenFunctionVC::back()
{
    QPointer<LundenFunctionVC> self(this);
    dismiss();
    if (self)
        self->removeTimer();
}

void LundenFunctionVC::removeTimer() { m_poll->stop(); }
