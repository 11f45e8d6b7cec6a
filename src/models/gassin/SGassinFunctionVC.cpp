#include "models/gassin/SGassinFunctionVC.h"
#include "models/corvat/CorvatLightView.h"

#include "kit/PageFactory.h"
#include "gamepad/GamepadKeyReporting.h"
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

const QString kGassinFamily = QStringLiteral("gassin");

constexpr int kGassinTitleWidth = 400;

constexpr FunctionType kTabTypes[] = {FunctionType::lundenMapping, FunctionType::lundenMacro,
                                      FunctionType::lundenJoy,     FunctionType::lundenTrigger,
                                      FunctionType::lundenVibration, FunctionType::light,
                                      FunctionType::gyroscope};

bool gassinIsWireless() { return KSaveGamepadData::shared().connectType == ConnectionType::wireless; }

} // namespace

SGassinTopView::SGassinTopView(QWidget *parent)
    : FunctionTopView(tabsFor(GamepadManager::shared().currentPlatform), parent)
{
    setObjectName(QStringLiteral("SGassinTopView"));
}

QList<FunctionType> SGassinTopView::tabsFor(GamepadMode platform)
{
    return gamepadTabs(platform) << FunctionType::light << FunctionType::gyroscope;
}

SGassinFunctionVC::SGassinFunctionVC(QWidget *parent)
    : BaseVC(parent), backBtn(new KBackTextImgButton(this)),
      titleLb(makeFunctionTitleLabel(L(QStringLiteral("当前配置")) + QStringLiteral(":"), this)),
      titleDetailLb(makeFunctionTitleLabel(QString(), this)),
      picImageView(new KImageView(QStringLiteral("JP_Setting"), this)),
      m_poll(new ControllerInputPoll(this, pollIntervalMs))
{
    setObjectName(QStringLiteral("SGassinFunctionVC"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("SGassinFunctionVC { background: #000000; }"));
    // The key state is asked for only while a tab has key reporting on.
    m_poll->paused = [] { return !GamepadManager::shared().openGassinKey(); };
    setupUI();
    makeTabPages();
    titleDetailLb->setText(KSaveGamepadData::shared().currentSGassinConfig.fileName.text());
    if (HIDManager *hub = HIDManager::shared())
        connect(hub, &HIDManager::usbDisconnected, this, &SGassinFunctionVC::removeTimer);
}

SGassinFunctionVC::~SGassinFunctionVC() { m_poll->stop(); }

void SGassinFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("SGassinFunctionVC"), [] { return new SGassinFunctionVC; });
}

int SGassinFunctionVC::tabCount() const { return int(topView->tabs().size()); }

void SGassinFunctionVC::setupUI()
{
    FunctionPage::setupBackButton(backBtn);
    titleLb->setObjectName(QStringLiteral("functionTitle"));
    titleDetailLb->setObjectName(QStringLiteral("functionTitleDetail"));
    picImageView->setObjectName(QStringLiteral("functionSlotPicture"));
    picImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    topView = new SGassinTopView(this);
    retranslate();
    installHandlers();
    layoutPage();
}

void SGassinFunctionVC::retranslate()
{
    FunctionPage::retranslateBackButton(backBtn);
    topView->retranslate();
}

void SGassinFunctionVC::makeTabPages()
{
    for (FunctionType type : kTabTypes) {
        FunctionTabPage *page = FunctionTabPages::make(kGassinFamily, type, this);
        // The macro tab is registered under the plain macro type.
        if (!page && type == FunctionType::lundenMacro)
            page = FunctionTabPages::make(kGassinFamily, FunctionType::macro, this);
        m_tabs.insert(type, FunctionTabPages::adopt(page, type, this));
    }
}

void SGassinFunctionVC::setConfigModel(const SGassinSlotModel &config)
{
    KSaveGamepadData::shared().currentSGassinConfig = config;
    titleDetailLb->setText(config.fileName.text());
    m_tabs.refreshAll();
}

void SGassinFunctionVC::selectTab(FunctionType type)
{
    if (type == functionType && m_tabs.isShown(type))
        return;
    functionType = type;
    topView->select(type);
    showSelectedTab();
}

void SGassinFunctionVC::showSelectedTab()
{
    GamepadKeyReporting::setKeyReportingState(false, QStringLiteral("SGassinFunctionVC.setUI"));
    // The lighting tab shows the slot of the profile's row.
    if (auto *light = qobject_cast<CorvatLightView *>(currentTab()))
        light->currentRow = currentRow;
    m_tabs.show(functionType, FunctionPage::contentRect(size()), isVisible());
}

void SGassinFunctionVC::layoutPage()
{
    topView->setGeometry(FunctionPage::topViewRect(width(), tabCount()));
    FunctionPage::layoutHeader(titleLb, titleDetailLb, picImageView, kGassinTitleWidth);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(FunctionPage::contentRect(size()));
    backBtn->raise();
}

void SGassinFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void SGassinFunctionVC::showHeader()
{
    FunctionPage::showTitle(titleLb, picImageView, KSaveKeyData::shared().isNeedSync, currentRow);
    titleDetailLb->setText(KSaveGamepadData::shared().currentSGassinConfig.fileName.text());
    layoutPage();
}

void SGassinFunctionVC::refreshUI()
{
    // A language change shows the header again and returns to the mapping tab.
    retranslate();
    showHeader();
    functionType = FunctionType::lundenMapping;
    topView->select(functionType);
    showSelectedTab();
}

void SGassinFunctionVC::installHandlers()
{
    QPointer<SGassinFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->back();
    };
    topView->selecHandle = [self](FunctionType type) {
        if (self)
            self->selectTab(type);
    };
}

void SGassinFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    showHeader();
    functionType = FunctionType::lundenMapping;
    topView->select(functionType);
    m_tabs.forgetShown();
    showSelectedTab();
    // Over USB and Bluetooth the page asks for the key state itself.
    sendKeyReportingSwitch(!gassinIsWireless());
    if (!m_pollStopped)
        m_poll->start();
}

void SGassinFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    m_tabs.hideShown();
}

void SGassinFunctionVC::back()
{
    GamepadKeyReporting::setKeyReportingState(false, QStringLiteral("SGassinFunctionVC.back"));
    removeTimer();
    // The page closes at once; the save is not awaited.
    HIDManager *hub = HIDManager::shared();
    const auto device = hub ? hub->connectedGamepadDevice : nullptr;
    dismiss();
    if (device && !device->isRemoved())
        device->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
}

void SGassinFunctionVC::removeTimer()
{
    m_pollStopped = true;
    m_poll->stop();
}
