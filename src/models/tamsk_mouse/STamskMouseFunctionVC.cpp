/*
 * Shows one mouse profile under a bar of three tabs, each with its own panel. Opening the page
 * with a profile copies it into the shared working record, and showing the page selects the key
 * tab. A tab choice goes through selectFunction() to showFunctionPanel(), which builds missing
 * panels, hides the others and loads the chosen one as it appears. A language refresh replaces the
 * bar and the current panel but keeps the selected tab.
 */
#include "models/tamsk_mouse/STamskMouseFunctionVC.h"

#include "kit/ConfigTableView.h"
#include "device/GlobalTool.h"
#include "gamepad/views/FunctionPageParts.h"
#include "kit/FunctionBtnView.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/PageFactory.h"
#include "models/tamsk_mouse/STamskMouseConfigVC.h"
#include "models/tamsk_mouse/STamskMousePanels.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QShowEvent>

namespace {

const bool registeredSTamskMouseFunctionVC = PageFactory::registerPageOnFirstRequest(&STamskMouseFunctionVC::registerPage);

constexpr int kTopViewTop = 42;

// The panel shown: the page's width, from 38 below the profile's name to 50
// above the bottom.
QRect tamskMousePanelRect(const QSize &page)
{
    // The top is 212, counted from the name label's upper edge at 174. A page 600 high gives a
    // panel of 338; below 262 the height stays at 0.
    constexpr int top = 152 + 22 + 38;
    return QRect(0, top, page.width(), std::max(0, page.height() - 50 - top));
}

} // namespace

// --- Page ---------------------------------------------------------------------------------

void STamskMouseFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("STamskMouseFunctionVC"), [] { return new STamskMouseFunctionVC; });
}

STamskMouseFunctionVC::STamskMouseFunctionVC(QWidget *parent)
    : BaseVC(parent),
      backBtn(new KBackTextImgButton(this)),
      topView(nullptr),
      titleLb(Kit::makeTitleLabel(this, 16)),
      titleDetailLb(Kit::makeTitleLabel(this, 16))
{
    setObjectName(QStringLiteral("STamskMouseFunctionVC"));
    // Without this attribute a QWidget subclass does not paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("STamskMouseFunctionVC { background: black; }"));
    titleLb->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleDetailLb->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FunctionPage::setupBackButton(backBtn);
    QPointer<STamskMouseFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
    // Comes after the button and labels exist, because makeTopView() puts the button in the tab
    // order and lays out the whole page.
    makeTopView(400);
    titleLb->setText(L(QStringLiteral("当前配置")) + QLatin1Char(':'));
}

void STamskMouseFunctionVC::makeTopView(int placedWidth)
{
    delete topView;
    topView = new STamskMouseFunctionTopView(this);
    topView->placedWidth = placedWidth;
    QPointer<STamskMouseFunctionVC> self(this);
    topView->selecHandle = [self](FunctionType type) {
        if (self)
            self->selectFunction(type);
    };
    // A child created while its parent is already visible stays hidden until shown, as happens
    // when refreshUI() replaces the bar.
    topView->show();
    setTabOrder(backBtn, topView->btnArr.first());
    layoutViews();
}

void STamskMouseFunctionVC::setConfigModel(const STamskMouseStruct &profile)
{
    // This copy supplies the name when refreshUI() relabels the page; the shared record below is
    // the one being edited.
    m_configModel = profile;
    titleDetailLb->setText(shownProfileName(GlobalTool::utf16BigEndianString(profile.profileName)));
    currentTamskMouseStruct() = profile;
}

STamskMousePanel *STamskMouseFunctionVC::panel(FunctionType type)
{
    switch (type) {
    case FunctionType::mouseKey:
        if (!m_keyView)
            m_keyView = new STamskKeyView(this);
        return m_keyView;
    case FunctionType::mouseInsensitive:
        if (!m_sensitiveView)
            m_sensitiveView = new STamskSensetiveView(this);
        return m_sensitiveView;
    case FunctionType::mouseProperty:
        if (!m_propertyView)
            m_propertyView = new STamskPropertyView(this);
        return m_propertyView;
    default:
        return nullptr;
    }
}

STamskMousePanel *STamskMouseFunctionVC::shownPanel() const
{
    // Tests isHidden() rather than isVisible(), so a panel still counts as shown while the page
    // itself is off screen.
    for (STamskMousePanel *p : std::initializer_list<STamskMousePanel *>{m_keyView, m_sensitiveView, m_propertyView})
        if (p && !p->isHidden())
            return p;
    return nullptr;
}

void STamskMouseFunctionVC::selectFunction(FunctionType type)
{
    m_functionType = type;
    showFunctionPanel();
}

void STamskMouseFunctionVC::showFunctionPanel()
{
    // Fetching all three builds any that are missing, so the first call creates every panel.
    STamskMousePanel *all[] = {panel(FunctionType::mouseKey), panel(FunctionType::mouseInsensitive),
                               panel(FunctionType::mouseProperty)};
    STamskMousePanel *shown = panel(m_functionType);
    for (STamskMousePanel *p : all)
        if (p != shown)
            p->hide();
    if (!shown)
        return;
    shown->setGeometry(tamskMousePanelRect(size()));
    // Only a panel coming into view is loaded; choosing the tab already shown does not load it
    // again.
    if (shown->isHidden()) {
        shown->load();
        shown->show();
    }
    shown->raise();
    backBtn->raise();
}

void STamskMouseFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // and must not throw the user back to the first tab.
    if (event->spontaneous())
        return;
    titleLb->setText(L(QStringLiteral("当前配置")) + QLatin1Char(':'));
    m_functionType = FunctionType::mouseKey;
    topView->showSelected(m_functionType);
    showFunctionPanel();
}

void STamskMouseFunctionVC::refreshUI()
{
    titleLb->setText(L(QStringLiteral("当前配置")) + QLatin1Char(':'));
    FunctionPage::retranslateBackButton(backBtn);
    backBtn->applyEnabled();
    titleDetailLb->setText(shownProfileName(GlobalTool::utf16BigEndianString(m_configModel.profileName)));
    // A new bar, marking the tab shown, and a new panel for that tab; the
    // other panels stay and relabel as they appear.
    makeTopView(300);
    topView->showSelected(m_functionType);
    // Taken before the delete, after which shownPanel() could no longer find the current panel. If
    // none was shown, building waits for showEvent().
    const bool wasShown = shownPanel() != nullptr;
    switch (m_functionType) {
    case FunctionType::mouseKey:
        delete m_keyView;
        break;
    case FunctionType::mouseInsensitive:
        delete m_sensitiveView;
        break;
    case FunctionType::mouseProperty:
        delete m_propertyView;
        break;
    default:
        break;
    }
    if (wasShown)
        showFunctionPanel();
    layoutViews();
}

void STamskMouseFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
}

void STamskMouseFunctionVC::layoutViews()
{
    backBtn->setGeometry(0, 0, 80, 80);
    titleLb->setGeometry(48, 152, 200, 22);
    titleDetailLb->setGeometry(48, 152 + 22, 300, 22);
    if (topView) {
        const int tabsWidth = 3 * STamskMouseFunctionTopView::tabWidth + 2 * STamskMouseFunctionTopView::tabSpacing;
        // The placed width sets the left edge, while the real width grows to fit the tabs. On a
        // page 1000 wide, 400 starts the bar at 300, and the 300 used after a refresh starts it at
        // 350.
        topView->setGeometry((width() - topView->placedWidth) / 2, kTopViewTop,
                             std::max(topView->placedWidth, tabsWidth), STamskMouseFunctionTopView::tabHeight);
    }
    // Hidden panels are skipped; showFunctionPanel() gives them their geometry when they appear.
    if (STamskMousePanel *p = shownPanel())
        p->setGeometry(tamskMousePanelRect(size()));
    // With a placed width of 400, a page narrower than 560 lets the bar reach into the button's 80
    // pixels, so the button is kept on top.
    backBtn->raise();
}
