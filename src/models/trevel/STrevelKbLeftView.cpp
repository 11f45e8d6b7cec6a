#include "models/trevel/STrevelKbLeftView.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QLabel>

STrevelKbLeftView::STrevelKbLeftView(HIDManager *hub, QWidget *parent)
    : QWidget(parent)
    , titleLb(LightRows::makeTitleLabel(this))
    , createBtn(new KTitleButton(this))
    , firstBtn(new KSelectButton(this))
    , secondBtn(new KSelectButton(this))
    , sureBtn(new KTitleButton(this))
    , cancleBtn(new KTitleButton(this))
    , selectTb(new SelectTableView(this))
    , popTb(new PopTableView(this))
    , macroTb(new SNorrowKbMacroTableView(this))
    , m_hub(hub ? hub : HIDManager::shared())
{
    setObjectName(QStringLiteral("STrevelKbLeftView"));
    KeyPanelRules::setUpControls(firstBtn, secondBtn, sureBtn, cancleBtn, createBtn);
    m_pop = popTb;
    selectTb->hide();
    popTb->hide();

    connect(firstBtn, &BaseButton::clicked, this, &STrevelKbLeftView::showCategoryList);
    connect(secondBtn, &BaseButton::clicked, this, &STrevelKbLeftView::showKeyList);
    connect(sureBtn, &BaseButton::clicked, this, &STrevelKbLeftView::saveKeyAssignment);
    connect(cancleBtn, &BaseButton::clicked, this, &STrevelKbLeftView::cancelKeyAssignment);
    QPointer<STrevelKbLeftView> self(this);
    selectTb->clickHandle = [self](int row) {
        if (self)
            self->handleListSelection(row);
    };
    macroTb->clickHandle = [self](bool isLeft, int row, QPointF, float offset) {
        if (self)
            self->handleMacroRowClick(isLeft, row, offset);
    };
    // One outside-click filter for both pop-up lists, removed with the
    // panel.
    qApp->installEventFilter(this);
    reloadForFunctionType();
}

STrevelKbLeftView::~STrevelKbLeftView()
{
    qApp->removeEventFilter(this);
    // A write still waiting leaves no overlay behind.
    if (m_saveGeneration)
        Hud::shared()->hideLoading();
    if (m_pop && m_pop->parent() != this)
        delete m_pop.data();
}

SNorrowKBDataManager *STrevelKbLeftView::data() const { return SNorrowKBDataManager::of(m_hub); }

SNorrowKBMacroManager *STrevelKbLeftView::macros() const { return SNorrowKBMacroManager::of(data()); }

void STrevelKbLeftView::hideAllChildren()
{
    KeyPanelRules::hideControls(titleLb, createBtn, firstBtn, secondBtn, sureBtn, cancleBtn, selectTb, macroTb, m_pop);
}

void STrevelKbLeftView::reloadForFunctionType()
{
    hideAllChildren();
    switch (functionType) {
    case FunctionType::key:
    case FunctionType::application:
        buildKeyPanel();
        break;
    case FunctionType::macro:
        buildMacroPanel();
        break;
    default:
        break;
    }
    layoutPanel();
    installHandlers();
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
}

void STrevelKbLeftView::installHandlers() { KeyPanelRules::installHandlers(this); }

void STrevelKbLeftView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installHandlers();
}

void STrevelKbLeftView::resizeEvent(QResizeEvent *) { layoutPanel(); }

void STrevelKbLeftView::layoutPanel()
{
    KeyPanelRules::layoutControls(width(), titleLb, firstBtn, secondBtn, createBtn, macroTb);
    layoutConfirmButtons();
}

void STrevelKbLeftView::layoutConfirmButtons()
{
    KeyPanelRules::placeSaveAndCancel(secondBtn->isHidden() ? firstBtn : secondBtn, sureBtn, cancleBtn);
}

bool STrevelKbLeftView::eventFilter(QObject *watched, QEvent *event)
{
    if (KeyPanelRules::closeListsOn(watched, event, selectTb, m_pop))
        return true;
    return QWidget::eventFilter(watched, event);
}

void STrevelKbLeftView::tell(const QString &key)
{
    emit userTold(KeyPanelRules::toast(window(), key));
}

void STrevelKbLeftView::showDeleteAlert(std::function<void(bool)> confirm)
{
    KeyPanelRules::askDelete(window(), std::move(confirm));
}

void STrevelKbLeftView::switchKeyReportsOn()
{
    // Written without a waiter: the switch never ends another flow's wait.
    if (SNorrowKBDataManager *d = data(); d && d->isConnected())
        d->send(sNorrowPacket(0x08, 1));
}

void STrevelKbLeftView::cancelWatch(std::optional<quint64> &watch)
{
    if (watch && m_hub)
        m_hub->scheduler()->cancel(*watch);
    watch.reset();
}
