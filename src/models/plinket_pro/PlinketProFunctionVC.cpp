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
#include <QVBoxLayout>

namespace {

constexpr int kTopViewTop = 42;
constexpr int kTabHeight = 86;
constexpr int kTabSlot = 100; // the bar's width per tab
constexpr int kTitleLeft = 48;
constexpr int kTitleTop = 152;
constexpr QSize kTitleSize{200, 22};
constexpr QSize kDetailSize{300, 22};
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
        m_pages.insert(type, makeTab(type));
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

FunctionTabPage *PlinketProFunctionVC::makeTab(FunctionType type)
{
    FunctionTabPage *page = FunctionTabPages::make(family(), type, this);
    if (!page)
        page = new StandInTab(type, this);
    page->setParent(this);
    page->hide();
    return page;
}

void PlinketProFunctionVC::applyConfigModel()
{
    titleDetailLb->setText(configModel.fileName.text());
    KSaveGamepadData::shared().currentPlinketProConfig = configModel;
    for (FunctionTabPage *page : std::as_const(m_pages))
        page->refreshFromModel();
}

void PlinketProFunctionVC::selectTab(FunctionType type)
{
    if (type == functionType && m_shownTab && m_shownTab == currentTab())
        return;
    functionType = type;
    topView->select(type);
    showFunction();
}

void PlinketProFunctionVC::showFunction()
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
    page->show();
    page->raise();
    if (isVisible() && m_shownTab != page) {
        m_shownTab = page;
        page->tabShown();
    }
}

void PlinketProFunctionVC::showHeader()
{
    const bool active = KSaveKeyData::shared().isNeedSync;
    titleLb->setText(L(active ? QStringLiteral("当前配置") : QStringLiteral("配置名（非当前启用配置)")) + QStringLiteral(":"));
    titleLb->setStyleSheet(active ? QStringLiteral("color: #FFFFFF; background: transparent;")
                                  : QStringLiteral("color: #FFA500; background: transparent;"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->applyEnabled();
    titleDetailLb->setText(configModel.fileName.text());
}

void PlinketProFunctionVC::refreshUI()
{
    showHeader();
    makeTopView();
    // A new mapping tab in the new language; the other tabs stay.
    FunctionTabPage *old = m_pages.value(FunctionType::lundenMapping);
    if (m_shownTab == old)
        m_shownTab = nullptr;
    m_pages.insert(FunctionType::lundenMapping, makeTab(FunctionType::lundenMapping));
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

QRect PlinketProFunctionVC::contentRect() const
{
    const int top = kTitleTop + kTitleSize.height() + kContentGap;
    return QRect(0, top, width(), std::max(0, height() - kBottomMargin - top));
}

void PlinketProFunctionVC::layoutPage()
{
    const int w = kTabSlot * int(PlinketProTopView::types().size());
    topView->setGeometry((width() - w) / 2, kTopViewTop, w, kTabHeight);
    backBtn->setGeometry(0, 0, 80, 80);
    titleLb->setGeometry(QRect(QPoint(kTitleLeft, kTitleTop), kTitleSize));
    titleDetailLb->setGeometry(QRect(QPoint(kTitleLeft, kTitleTop + kTitleSize.height()), kDetailSize));
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(contentRect());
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
    m_shownTab = nullptr;
    showFunction();
    m_poll->start();
}

void PlinketProFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (FunctionTabPage *shown = std::exchange(m_shownTab, nullptr))
        shown->tabHidden();
}

void PlinketProFunctionVC::back()
{
    removeTimer();
    PlinketProSession::close();
    dismiss();
}

void PlinketProFunctionVC::removeTimer() { m_poll->stop(); }
