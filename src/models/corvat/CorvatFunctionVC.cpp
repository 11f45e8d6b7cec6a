#include "models/corvat/CorvatFunctionVC.h"

#include "models/corvat/CorvatTabs.h"
#include "models/corvat/CorvatTopView.h"

#include "kit/PageFactory.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "gamepad/views/FunctionTabPage.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QLabel>
#include <QPointer>

namespace {

constexpr int kCorvatTitleWidth = 400;

// Every tab page, in the order they are made.
constexpr FunctionType kCorvatTabTypes[] = {FunctionType::lundenMapping, FunctionType::lundenJoy,
                                      FunctionType::lundenTrigger, FunctionType::lundenVibration,
                                      FunctionType::lundenMacro,   FunctionType::light,
                                      FunctionType::gyroscope};

} // namespace

CorvatFunctionVC::CorvatFunctionVC(QWidget *parent)
    : BaseVC(parent), backBtn(new KBackTextImgButton(this)),
      titleLb(makeFunctionTitleLabel(L(QStringLiteral("当前配置")) + QStringLiteral(":"), this)),
      titleDetailLb(makeFunctionTitleLabel(QString(), this)),
      picImageView(new KImageView(QStringLiteral("JP_Setting"), this)),
      m_poll(new ControllerInputPoll(this, pollIntervalMs))
{
    setObjectName(QStringLiteral("CorvatFunctionVC"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("CorvatFunctionVC { background: #000000; }"));
    setupUI();
    makeTabPages();
    titleDetailLb->setText(KSaveGamepadData::shared().currentCorvatConfig.fileName.text());
    if (HIDManager *hub = HIDManager::shared())
        connect(hub, &HIDManager::usbDisconnected, this, &CorvatFunctionVC::removeTimer);
}

CorvatFunctionVC::~CorvatFunctionVC() { m_poll->stop(); }

void CorvatFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("CorvatFunctionVC"), [] { return new CorvatFunctionVC; });
}

int CorvatFunctionVC::tabCount() const { return int(topView->tabs().size()); }

void CorvatFunctionVC::setupUI()
{
    FunctionPage::setupBackButton(backBtn);
    titleLb->setObjectName(QStringLiteral("functionTitle"));
    titleDetailLb->setObjectName(QStringLiteral("functionTitleDetail"));
    picImageView->setObjectName(QStringLiteral("functionSlotPicture"));
    picImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    topView = new CorvatTopView(this);
    installHandlers();
    layoutPage();
}

void CorvatFunctionVC::makeTabPages()
{
    for (FunctionType type : kCorvatTabTypes)
        m_tabs.insert(type, FunctionTabPages::makeOrStandIn(CorvatTabs::family, type, this));
}

void CorvatFunctionVC::setConfigModel(const CorvatSlotModel &config)
{
    KSaveGamepadData::shared().currentCorvatConfig = config;
    titleDetailLb->setText(config.fileName.text());
    m_tabs.refreshAll();
}

void CorvatFunctionVC::selectTab(FunctionType type)
{
    if (type == functionType && m_tabs.isShown(type))
        return;
    functionType = type;
    topView->select(type);
    showSelectedTab();
}

void CorvatFunctionVC::showSelectedTab()
{
    // The save goes out before the tab shown asks anything of its own.
    sendSaveCommand();
    m_tabs.show(functionType, FunctionPage::contentRect(size()), isVisible());
}

void CorvatFunctionVC::sendSaveCommand()
{
    HIDManager *hub = HIDManager::shared();
    const auto device = hub ? hub->connectedGamepadDevice : nullptr;
    if (!device || device->isRemoved())
        return;
    if (device->isWaitingForResponse()) {
        // Cancelling it would lose a tab's write; that write ends in a save.
        debugLog() << "function page: save skipped, a request is on its way";
        return;
    }
    device->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
}

void CorvatFunctionVC::layoutPage()
{
    topView->setGeometry(FunctionPage::topViewRect(width(), tabCount()));
    FunctionPage::layoutHeader(titleLb, titleDetailLb, picImageView, kCorvatTitleWidth);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(FunctionPage::contentRect(size()));
    backBtn->raise();
}

void CorvatFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void CorvatFunctionVC::showHeader()
{
    FunctionPage::showTitle(titleLb, picImageView, KSaveKeyData::shared().isNeedSync, currentRow);
    titleDetailLb->setText(KSaveGamepadData::shared().currentCorvatConfig.fileName.text());
    layoutPage();
}

void CorvatFunctionVC::installHandlers()
{
    QPointer<CorvatFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->back();
    };
    topView->selecHandle = [self](FunctionType type) {
        if (self)
            self->selectTab(type);
    };
}

void CorvatFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    showHeader();
    functionType = FunctionType::lundenMapping;
    topView->select(functionType);
    m_tabs.forgetShown();
    showSelectedTab();
    m_poll->start();
}

void CorvatFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    m_tabs.hideShown();
}

void CorvatFunctionVC::back()
{
    QPointer<CorvatFunctionVC> self(this);
    dismiss();
    if (self)
        self->removeTimer();
}

void CorvatFunctionVC::removeTimer() { m_poll->stop(); }
