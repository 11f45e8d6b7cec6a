#include "models/gassin/SGassinFunctionVC.h"
#include "models/corvat/CorvatLightView.h"

#include "app/PageFactory.h"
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
#include <QVBoxLayout>

namespace {

const QString kFamily = QStringLiteral("gassin");

constexpr int kTopViewTop = 42;
constexpr int kTabHeight = 86;
constexpr int kTabSlot = 100; // the bar's width per tab
constexpr int kTitleLeft = 48;
constexpr int kTitleTop = 152;
constexpr int kTitleWidth = 400;
constexpr int kTitleHeight = 22;
constexpr int kPictureSide = 20;
constexpr int kPictureGap = 10;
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

constexpr FunctionType kTabTypes[] = {FunctionType::lundenMapping, FunctionType::lundenMacro,
                                      FunctionType::lundenJoy,     FunctionType::lundenTrigger,
                                      FunctionType::lundenVibration, FunctionType::light,
                                      FunctionType::gyroscope};

bool isWireless() { return KSaveGamepadData::shared().connectType == ConnectionType::wireless; }

} // namespace

SGassinTopView::SGassinTopView(QWidget *parent)
    : FunctionTopView(tabsFor(GamepadManager::shared().currentPlatform), parent)
{
    setObjectName(QStringLiteral("SGassinTopView"));
}

QList<FunctionType> SGassinTopView::tabsFor(GamepadMode platform)
{
    using F = FunctionType;
    QList<F> tabs{F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger};
    if (platform != GamepadMode::dinputMode)
        tabs.append(F::lundenVibration);
    tabs << F::light << F::gyroscope;
    return tabs;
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

QString SGassinFunctionVC::slotPicture(int row)
{
    if (row < 0 || row > 2)
        return {};
    return QStringLiteral("开启有焦点-%1").arg(row + 1);
}

void SGassinFunctionVC::setupUI()
{
    backBtn->setObjectName(QStringLiteral("functionBack"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->applyEnabled();
    backBtn->setGeometry(0, 0, 80, 80);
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
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    topView->retranslate();
}

void SGassinFunctionVC::makeTabPages()
{
    for (FunctionType type : kTabTypes) {
        FunctionTabPage *page = FunctionTabPages::make(kFamily, type, this);
        // The macro tab is registered under the plain macro type.
        if (!page && type == FunctionType::lundenMacro)
            page = FunctionTabPages::make(kFamily, FunctionType::macro, this);
        if (!page)
            page = new StandInTab(type, this);
        page->setParent(this);
        page->hide();
        m_pages.insert(type, page);
    }
}

void SGassinFunctionVC::setConfigModel(const SGassinSlotModel &config)
{
    KSaveGamepadData::shared().currentSGassinConfig = config;
    titleDetailLb->setText(config.fileName.text());
    for (FunctionTabPage *page : std::as_const(m_pages))
        page->refreshFromModel();
}

void SGassinFunctionVC::selectTab(FunctionType type)
{
    if (type == functionType && m_shownTab && m_shownTab == currentTab())
        return;
    functionType = type;
    topView->select(type);
    showSelectedTab();
}

void SGassinFunctionVC::showSelectedTab()
{
    GamepadKeyReporting::setKeyReportingState(false, QStringLiteral("SGassinFunctionVC.setUI"));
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
    if (auto *light = qobject_cast<CorvatLightView *>(page))
        light->currentRow = currentRow;
    page->setGeometry(contentRect());
    page->show();
    page->raise();
    if (isVisible() && m_shownTab != page) {
        m_shownTab = page;
        page->tabShown();
    }
}

QRect SGassinFunctionVC::contentRect() const
{
    const int top = kTitleTop + kTitleHeight + kContentGap;
    return QRect(0, top, width(), std::max(0, height() - kBottomMargin - top));
}

void SGassinFunctionVC::layoutPage()
{
    const int w = kTabSlot * tabCount();
    topView->setGeometry((width() - w) / 2, kTopViewTop, w, kTabHeight);
    picImageView->setGeometry(kTitleLeft, kTitleTop, kPictureSide, kPictureSide);
    const int titleLeft = picImageView->isHidden() ? kTitleLeft : kTitleLeft + kPictureSide + kPictureGap;
    titleLb->setGeometry(titleLeft, kTitleTop, kTitleWidth, kTitleHeight);
    titleDetailLb->setGeometry(kTitleLeft, kTitleTop + kTitleHeight, 300, kTitleHeight);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(contentRect());
    backBtn->raise();
}

void SGassinFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void SGassinFunctionVC::showHeader()
{
    const bool active = KSaveKeyData::shared().isNeedSync;
    titleLb->setText(L(active ? QStringLiteral("当前配置") : QStringLiteral("配置名（非当前启用配置)")) + QStringLiteral(":"));
    titleLb->setStyleSheet(active ? QStringLiteral("color: #FFFFFF; background: transparent;")
                                  : QStringLiteral("color: #FFA500; background: transparent;"));
    titleDetailLb->setText(KSaveGamepadData::shared().currentSGassinConfig.fileName.text());
    const QString picture = active ? slotPicture(currentRow) : QString();
    if (!picture.isEmpty())
        picImageView->setImageName(picture);
    picImageView->setVisible(!picture.isEmpty());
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
    m_shownTab = nullptr;
    showSelectedTab();
    // Over USB and Bluetooth the page asks for the key state itself.
    sendKeyReportingSwitch(!isWireless());
    if (!m_pollStopped)
        m_poll->start();
}

void SGassinFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (FunctionTabPage *shown = std::exchange(m_shownTab, nullptr))
        shown->tabHidden();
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
