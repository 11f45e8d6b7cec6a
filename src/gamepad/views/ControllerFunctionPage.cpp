#include "gamepad/views/ControllerFunctionPage.h"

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

ControllerFunctionPage::ControllerFunctionPage(const QString &family, int pollIntervalMs, int titleWidth,
                                               QWidget *parent)
    : BaseVC(parent), backBtn(new KBackTextImgButton(this)),
      titleLb(makeFunctionTitleLabel(L(QStringLiteral("当前配置")), this)),
      titleDetailLb(makeFunctionTitleLabel(QString(), this)), m_family(family), m_titleWidth(titleWidth),
      m_poll(new ControllerInputPoll(this, pollIntervalMs))
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ControllerFunctionPage { background: #000000; }"));
    FunctionPage::setupBackButton(backBtn);
    titleLb->setObjectName(QStringLiteral("functionTitle"));
    titleDetailLb->setObjectName(QStringLiteral("functionTitleDetail"));
    if (HIDManager *hub = HIDManager::shared())
        connect(hub, &HIDManager::usbDisconnected, this, &ControllerFunctionPage::removeTimer);
}

ControllerFunctionPage::~ControllerFunctionPage()
{
    m_poll->stop();
    // The mapping tab holds the poll while it lives; the next page starts free.
    GamepadManager::shared().controlNeedStop = false;
}

void ControllerFunctionPage::buildPage()
{
    makeTabBar();
    for (FunctionType type : tabBar()->tabs())
        m_tabs.insert(type, FunctionTabPages::makeOrStandIn(m_family, type, this));
    showHeader();
    installHandlers();
    layoutPage();
}

void ControllerFunctionPage::selectTab(FunctionType type)
{
    if (type == functionType && m_tabs.isShown(type))
        return;
    functionType = type;
    tabBar()->select(type);
    showSelectedView();
}

void ControllerFunctionPage::showSelectedView()
{
    m_tabs.show(functionType, FunctionPage::contentRect(size()), isVisible());
}

void ControllerFunctionPage::returnToMappingTab()
{
    functionType = FunctionType::lundenMapping;
    tabBar()->select(functionType);
}

void ControllerFunctionPage::showHeader()
{
    FunctionPage::showTitle(titleLb, KSaveKeyData::shared().isNeedSync);
    FunctionPage::retranslateBackButton(backBtn);
    backBtn->applyEnabled();
    titleDetailLb->setText(profileName());
    titleDetailLb->setAccessibleName(titleLb->text() + QLatin1Char(' ') + titleDetailLb->text());
}

void ControllerFunctionPage::refreshUI()
{
    showHeader();
    makeTabBar();
    for (FunctionType type : tabsRemadeOnLanguageChange()) {
        FunctionTabPage *old = m_tabs.page(type);
        m_tabs.insert(type, FunctionTabPages::makeOrStandIn(m_family, type, this));
        delete old;
    }
    installHandlers();
    returnToMappingTab();
    layoutPage();
    showSelectedView();
}

void ControllerFunctionPage::installHandlers()
{
    QPointer<ControllerFunctionPage> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->back();
    };
    tabBar()->selecHandle = [self](FunctionType type) {
        if (self)
            self->selectTab(type);
    };
}

void ControllerFunctionPage::layoutPage()
{
    tabBar()->setGeometry(FunctionPage::topViewRect(width(), int(tabBar()->tabs().size())));
    backBtn->setGeometry(0, 0, 80, 80);
    FunctionPage::layoutHeader(titleLb, titleDetailLb, nullptr, m_titleWidth);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(FunctionPage::contentRect(size()));
    backBtn->raise();
}

void ControllerFunctionPage::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void ControllerFunctionPage::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    if (event->spontaneous())
        return;
    installHandlers();
    // The opener may have changed which profile this is since the page was made.
    showHeader();
    returnToMappingTab();
    m_tabs.forgetShown();
    showSelectedView();
    m_poll->start();
}

void ControllerFunctionPage::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (!event->spontaneous())
        m_tabs.hideShown();
}

void ControllerFunctionPage::back()
{
    removeTimer();
    leaving();
    dismiss();
}

void ControllerFunctionPage::removeTimer() { m_poll->stop(); }
