/*
 * Runs a controller's function page from building to closing: makes the bar, tabs and header,
 * swaps tabs, and ties the live-input poll and the key-report switches to show, hide and back. The
 * constructor can't reach the model's virtuals, so buildPage() has to follow from the model's own
 * constructor before anything touches the bar. functionType is the state the rest hangs on:
 * selectTab() or a fresh show sets it, the bar is marked from it, and showSelectedView() places
 * the page it names. Requests go through controller(), which gives null when the page has no
 * controller.
 */
#include "gamepad/views/ControllerFunctionPage.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/views/FunctionTabPage.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>

#include <utility>

ControllerFunctionPage::ControllerFunctionPage(const Options &options, QWidget *parent)
    : BaseVC(parent), backBtn(new KBackTextImgButton(this)),
      titleLb(makeFunctionTitleLabel(L(QStringLiteral("当前配置")), this)),
      titleDetailLb(makeFunctionTitleLabel(QString(), this)), m_options(options),
      m_poll(new ControllerInputPoll(this, options.pollIntervalMs))
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ControllerFunctionPage { background: #000000; }"));
    FunctionPage::setupBackButton(backBtn);
    titleLb->setObjectName(QStringLiteral("functionTitle"));
    titleDetailLb->setObjectName(QStringLiteral("functionTitleDetail"));
    if (m_options.slotPicture) {
        picImageView = new KImageView(QStringLiteral("JP_Setting"), this);
        picImageView->setObjectName(QStringLiteral("functionSlotPicture"));
        picImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Without a hub the page starts with no controller, and controller() gives null until
    // setController() gets a live one.
    if (DeviceHub *hub = DeviceHub::shared()) {
        connect(hub, &DeviceHub::usbDisconnected, this, &ControllerFunctionPage::removeTimer);
        // Made as its controller's card is on show.
        setController(hub->connectedGamepadDevice);
    }
    // The page's controller's input, not that of another controller shown
    // meanwhile; with none, nothing is polled.
    m_poll->controller = [this] { return controller(); };
}

std::shared_ptr<GamepadDevice> ControllerFunctionPage::controller() const
{
    // The flag keeps a page that was never given a controller from asking the pin at all.
    return m_hasController ? m_controller.next(DeviceHub::shared()) : nullptr;
}

void ControllerFunctionPage::setController(const std::shared_ptr<GamepadDevice> &device)
{
    // A null or removed device changes nothing, so the page keeps the controller it had.
    if (!device || device->isRemoved())
        return;
    m_controller.address(device);
    m_hasController = true;
}

bool ControllerFunctionPage::controllerIsWireless() const
{
    const std::shared_ptr<GamepadDevice> device = controller();
    return device && controllerConnectionOf(*device) == ConnectionType::wireless;
}

ControllerFunctionPage::~ControllerFunctionPage()
{
    m_poll->stop();
    // Covers a page destroyed while still on show; after a hide the flag is already clear and
    // nothing is sent twice.
    switchReportsOffOnHide();
    // The mapping tab holds the poll while it lives; the next page starts free.
    if (m_options.releasesPollHold)
        GamepadManager::shared().controlNeedStop = false;
}

void ControllerFunctionPage::buildPage()
{
    // The bar comes first because an empty tabs option takes its list from it, and
    // installHandlers() and layoutPage() below use it too.
    makeTabBar();
    const QList<FunctionType> types = m_options.tabs.isEmpty() ? tabBar()->tabs() : m_options.tabs;
    for (FunctionType type : types)
        m_tabs.insert(type, makeTab(type));
    if (m_options.titleOnShow)
        showHeader();
    else
        showProfileName();
    installHandlers();
    layoutPage();
}

FunctionTabPage *ControllerFunctionPage::makeTab(FunctionType type)
{
    return FunctionTabPages::makeOrStandIn(m_options.family, type, this);
}

void ControllerFunctionPage::selectTab(FunctionType type)
{
    // functionType may already name a tab that the stack has not put up, so both are checked.
    if (type == functionType && m_tabs.isShown(type))
        return;
    functionType = type;
    tabBar()->select(type);
    showSelectedView();
}

void ControllerFunctionPage::showSelectedView()
{
    beforeTabShown();
    m_tabs.show(functionType, FunctionPage::contentRect(size()), isVisible());
}

// Moves only the state and the bar's mark; the caller must follow with showSelectedView() for the
// tab itself to change.
void ControllerFunctionPage::returnToMappingTab()
{
    functionType = FunctionType::lundenMapping;
    tabBar()->select(functionType);
}

void ControllerFunctionPage::showHeader()
{
    if (picImageView) {
        FunctionPage::showTitle(titleLb, picImageView, KSaveKeyData::shared().isNeedSync, currentRow);
    } else {
        FunctionPage::showTitle(titleLb, KSaveKeyData::shared().isNeedSync);
    }
    FunctionPage::retranslateBackButton(backBtn);
    backBtn->applyEnabled();
    // Comes after the title is set, because the accessible name joins the title's text and the
    // profile's.
    showProfileName();
    // The slot's picture moves the title.
    if (picImageView)
        FunctionPage::layoutHeader(titleLb, titleDetailLb, picImageView, m_options.titleWidth);
}

void ControllerFunctionPage::showProfileName()
{
    titleDetailLb->setText(profileName());
    titleDetailLb->setAccessibleName(titleLb->text() + QLatin1Char(' ') + titleDetailLb->text());
}

// Two of the cases return early; retranslate and rebuild go on to install the handlers, which a
// new bar has not been given yet, and to lay out and show the tab again.
void ControllerFunctionPage::refreshUI()
{
    switch (m_options.languageChange) {
    case Options::LanguageChange::ignored:
        return;
    case Options::LanguageChange::titlesOnly:
        showHeader();
        tabBar()->retranslate();
        tabBar()->select(functionType);
        return;
    case Options::LanguageChange::retranslate:
        showHeader();
        tabBar()->retranslate();
        break;
    case Options::LanguageChange::rebuild:
        showHeader();
        makeTabBar();
        for (FunctionType type : m_options.remadeTabs) {
            // The replacement is in the stack before the old page is deleted, so m_tabs is not
            // left with a dangling page. The old one may be null, which delete accepts.
            FunctionTabPage *old = m_tabs.page(type);
            m_tabs.insert(type, makeTab(type));
            delete old;
        }
        break;
    }
    installHandlers();
    // The tab shown stays shown, and marked on the bar.
    if (!tabBar()->tabs().contains(functionType))
        functionType = FunctionType::lundenMapping;
    tabBar()->select(functionType);
    layoutPage();
    showSelectedView();
}

void ControllerFunctionPage::installHandlers()
{
    // The closures are held by the button and the bar, so they watch the page through a guarded
    // pointer and do nothing once it has gone.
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
    // Both the width and the tab count go into the bar's place, so a layout needs buildPage() to
    // have made the bar.
    tabBar()->setGeometry(FunctionPage::topViewRect(width(), tabCount()));
    backBtn->setGeometry(0, 0, 80, 80);
    FunctionPage::layoutHeader(titleLb, titleDetailLb, picImageView, m_options.titleWidth);
    if (FunctionTabPage *page = currentTab())
        page->setGeometry(FunctionPage::contentRect(size()));
    // Raised last so that the button's 80 x 80 corner stays above any sibling that overlaps it.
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
    // A spontaneous show comes from the window system, such as a restore from minimised. Unless
    // the model follows those, the tab, the reports and the poll stay as they are.
    if (event->spontaneous() && !m_options.followsWindowRestore)
        return;
    installHandlers();
    // The opener may have changed which profile this is since the page was made.
    if (m_options.titleOnShow)
        showHeader();
    else
        showProfileName();
    // Opened, the page starts on its mapping tab; the window restored from
    // minimised shows the tab the user left.
    if (!event->spontaneous())
        returnToMappingTab();
    m_tabs.forgetShown();
    showSelectedView();
    // Must run before the poll starts, because it sets m_reportingOn. With the default
    // wirelessPollDelayMs, a page that switched reports on ticks first after 1000 ms; otherwise
    // the poll starts without a delay.
    switchReportsOnShow();
    if (m_pollStopped)
        return;
    if (m_reportingOn)
        m_poll->start(m_options.wirelessPollDelayMs);
    else
        m_poll->start();
}

void ControllerFunctionPage::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (event->spontaneous() && !m_options.followsWindowRestore)
        return;
    m_tabs.hideShown();
    switchReportsOffOnHide();
}

void ControllerFunctionPage::switchReportsOnShow()
{
    const std::shared_ptr<GamepadDevice> device = controller();
    if (!device)
        return;
    switch (m_options.keyReporting) {
    case Options::KeyReporting::untouched:
        break;
    case Options::KeyReporting::onWhileShownWireless:
        if (controllerIsWireless()) {
            m_reportingOn = true;
            // The first argument asks for the reports to stop, so false switches them on.
            // m_reportingOn is what makes the later hide undo this.
            switchKeyReportingInTurn(false, device, this);
        }
        break;
    // USB or Bluetooth gives true (stop), the receiver false (on). m_reportingOn stays clear here,
    // so hiding sends nothing back.
    case Options::KeyReporting::stoppedUnlessWireless:
        // Over USB and Bluetooth the page asks for the key state itself.
        switchKeyReportingInTurn(!controllerIsWireless(), device, this);
        break;
    }
}

// The flag is cleared before the controller is looked up, so a hide followed by the destructor
// sends one switch at most.
void ControllerFunctionPage::switchReportsOffOnHide()
{
    // Off again on the controller they were switched on for.
    if (std::exchange(m_reportingOn, false))
        if (const std::shared_ptr<GamepadDevice> device = controller())
            switchKeyReportingInTurn(true, device, this);
}

void ControllerFunctionPage::back()
{
    // Comes before leaving() and dismiss(), so the tab gets its flush while the page still stands.
    if (FunctionTabPage *tab = currentTab())
        tab->flushPending();
    if (!m_options.openerHandlerFirst)
        removeTimer();
    leaving();
    // Dismissing may end in the page's deletion, so the late stop goes through the guard; the
    // destructor has stopped the poll by then.
    QPointer<ControllerFunctionPage> self(this);
    dismiss();
    if (self && m_options.openerHandlerFirst)
        self->removeTimer();
}

void ControllerFunctionPage::removeTimer()
{
    // Nothing here clears the flag again, so showEvent() returns before starting the poll on later
    // shows.
    if (m_options.pollStopsForGood)
        m_pollStopped = true;
    m_poll->stop();
}
