#include "models/corvat/CorvatFunctionVC.h"

#include "models/corvat/CorvatTabs.h"
#include "models/corvat/CorvatTopView.h"

#include "app/PageFactory.h"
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

// Every tab page, in the order they are made.
constexpr FunctionType kTabTypes[] = {FunctionType::lundenMapping, FunctionType::lundenJoy,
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

QString CorvatFunctionVC::slotPicture(int row)
{
    if (row < 0 || row > 2)
        return {};
    return QStringLiteral("开启有焦点-%1").arg(row + 1);
}

void CorvatFunctionVC::setupUI()
{
    backBtn->setObjectName(QStringLiteral("functionBack"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->applyEnabled();
    backBtn->setGeometry(0, 0, 80, 80);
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
    for (FunctionType type : kTabTypes) {
        FunctionTabPage *page = FunctionTabPages::make(CorvatTabs::family, type, this);
        if (!page)
            page = new StandInTab(type, this);
        page->setParent(this);
        page->hide();
        m_pages.insert(type, page);
    }
}

void CorvatFunctionVC::setConfigModel(const CorvatSlotModel &config)
{
    KSaveGamepadData::shared().currentCorvatConfig = config;
    titleDetailLb->setText(config.fileName.text());
    for (FunctionTabPage *page : std::as_const(m_pages))
        page->refreshFromModel();
}

void CorvatFunctionVC::selectTab(FunctionType type)
{
    if (type == functionType && m_shownTab && m_shownTab == currentTab())
        return;
    functionType = type;
    topView->select(type);
    showSelectedTab();
}

void CorvatFunctionVC::showSelectedTab()
{
    // The save goes out before the tab shown asks anything of its own.
    sendSaveCommand();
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
    if (page) {
        page->setGeometry(contentRect());
        page->show();
        page->raise();
        if (isVisible() && m_shownTab != page) {
            m_shownTab = page;
            page->tabShown();
        }
    }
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

QRect CorvatFunctionVC::contentRect() const
{
    const int top = kTitleTop + kTitleHeight + kContentGap;
    return QRect(0, top, width(), std::max(0, height() - kBottomMargin - top));
}

void CorvatFunctionVC::layoutPage()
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

void CorvatFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void CorvatFunctionVC::showHeader()
{
    const bool active = KSaveKeyData::shared().isNeedSync;
    titleLb->setText(L(active ? QStringLiteral("当前配置") : QStringLiteral("配置名（非当前启用配置)")) + QStringLiteral(":"));
    titleLb->setStyleSheet(active ? QStringLiteral("color: #FFFFFF; background: transparent;")
                                  : QStringLiteral("color: #FFA500; background: transparent;"));
    titleDetailLb->setText(KSaveGamepadData::shared().currentCorvatConfig.fileName.text());
    const QString picture = active ? slotPicture(currentRow) : QString();
    if (!picture.isEmpty())
        picImageView->setImageName(picture);
    picImageView->setVisible(!picture.isEmpty());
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
    m_shownTab = nullptr;
    showSelectedTab();
    m_poll->start();
}

void CorvatFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (FunctionTabPage *shown = std::exchange(m_shownTab, nullptr))
        shown->tabHidden();
}

void CorvatFunctionVC::back()
{
    QPointer<CorvatFunctionVC> self(this);
    dismiss();
    if (self)
        self->removeTimer();
}

void CorvatFunctionVC::removeTimer() { m_poll->stop(); }
