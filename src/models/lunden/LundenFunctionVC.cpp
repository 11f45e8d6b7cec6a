#include "models/lunden/LundenFunctionVC.h"

#include "models/lunden/LundenTopView.h"

#include "app/PageFactory.h"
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
#include <QVBoxLayout>

namespace {

const QString kFamily = QStringLiteral("lunden");

constexpr int kTopViewTop = 42;
constexpr int kTabHeight = 86;
constexpr int kTabSlot = 100; // the bar's width per tab
constexpr int kTitleLeft = 48;
constexpr int kTitleTop = 152;
constexpr int kTitleHeight = 22;
constexpr int kContentGap = 48;
constexpr int kBottomMargin = 50;

// Shown for a tab no page is registered for.
class StandInTab : public FunctionTabPage
{
public:
    StandInTab(FunctionType type, QWidget *parent) : FunctionTabPage(parent)
    {
        setObjectName(QStringLiteral("standInTab_%1").arg(int(type)));
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(functionDisplayInfo(type).title, this);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
        layout->addWidget(label);
    }
};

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
    backBtn->setObjectName(QStringLiteral("functionBack"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->applyEnabled();
    backBtn->setGeometry(0, 0, 80, 80);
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
        FunctionTabPage *page = FunctionTabPages::make(kFamily, type, this);
        if (!page)
            page = new StandInTab(type, this);
        page->setParent(this);
        page->hide();
        m_pages.insert(type, page);
    }
    showSelectedTab();
}

void LundenFunctionVC::setConfigModel(const GamepadSlotConfig &config)
{
    KSaveGamepadData::shared().currentGamepadConfig = config;
    showConfigName();
    for (FunctionTabPage *page : std::as_const(m_pages))
        page->refreshFromModel();
}

void LundenFunctionVC::showConfigName()
{
    titleDetailLb->setText(KSaveGamepadData::shared().currentGamepadConfig.fileName.text());
}

void LundenFunctionVC::selectTab(FunctionType type)
{
    FunctionTabPage *page = tabPage(type);
    if (type == functionType && page && !page->isHidden() && (m_shownTab == page || !isVisible()))
        return;
    functionType = type;
    if (topView)
        topView->select(type);
    showSelectedTab();
}

void LundenFunctionVC::showSelectedTab()
{
    FunctionTabPage *page = currentTab();
    for (FunctionTabPage *other : std::as_const(m_pages)) {
        if (other == page)
            continue;
        other->hide();
        if (m_shownTab == other) {
            m_shownTab = nullptr;
            other->tabHidden();
        }
    }
    if (!page)
        return;
    page->setGeometry(contentRect());
    if (page->isHidden()) {
        page->show();
        page->raise();
    }
    if (isVisible() && m_shownTab != page) {
        m_shownTab = page;
        page->tabShown();
    }
}

QRect LundenFunctionVC::contentRect() const
{
    const int top = kTitleTop + kTitleHeight + kContentGap;
    return QRect(0, top, width(), std::max(0, height() - kBottomMargin - top));
}

void LundenFunctionVC::layoutPage()
{
    if (topView) {
        const int w = kTabSlot * int(topView->tabs().size());
        topView->setGeometry((width() - w) / 2, kTopViewTop, w, kTabHeight);
    }
    titleLb->setGeometry(kTitleLeft, kTitleTop, 200, kTitleHeight);
    titleDetailLb->setGeometry(kTitleLeft, kTitleTop + kTitleHeight, 300, kTitleHeight);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(contentRect());
    backBtn->raise();
}

void LundenFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void LundenFunctionVC::refreshUI()
{
    const bool active = KSaveKeyData::shared().isNeedSync;
    titleLb->setText(L(active ? QStringLiteral("当前配置") : QStringLiteral("配置名（非当前启用配置)")) + QStringLiteral(":"));
    titleLb->setStyleSheet(active ? QStringLiteral("color: #FFFFFF; background: transparent;")
                                  : QStringLiteral("color: #FFA500; background: transparent;"));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->applyEnabled();
    showConfigName();
    buildTopView();
    functionType = FunctionType::lundenMapping;
    showSelectedTab();
    for (FunctionTabPage *page : std::as_const(m_pages))
        page->refreshFromModel();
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
    if (FunctionTabPage *shown = m_shownTab) {
        m_shownTab = nullptr;
        shown->tabHidden();
    }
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
