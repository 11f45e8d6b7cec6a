#include "models/trevel/STrevelKbLeftView.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardPanelLists.h"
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
    firstBtn->setAccessibleName(QStringLiteral("keyCategory"));
    secondBtn->setAccessibleName(QStringLiteral("keyValue"));
    sureBtn->setAccessibleName(QStringLiteral("keySave"));
    cancleBtn->setAccessibleName(QStringLiteral("keyCancel"));
    createBtn->setAccessibleName(QStringLiteral("newMacro"));
    m_pop = popTb;
    selectTb->hide();
    popTb->hide();

    connect(firstBtn, &BaseButton::clicked, this, &STrevelKbLeftView::showCategoryList);
    connect(secondBtn, &BaseButton::clicked, this, &STrevelKbLeftView::showKeyList);
    connect(sureBtn, &BaseButton::clicked, this, &STrevelKbLeftView::saveKeyAssignment);
    connect(cancleBtn, &BaseButton::clicked, this, &STrevelKbLeftView::cancelKeyAssignment);
    connect(createBtn, &BaseButton::clicked, this,
            [] { KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, true, 0, false); });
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
    for (QWidget *w : {static_cast<QWidget *>(titleLb), static_cast<QWidget *>(createBtn),
                       static_cast<QWidget *>(firstBtn), static_cast<QWidget *>(secondBtn),
                       static_cast<QWidget *>(sureBtn), static_cast<QWidget *>(cancleBtn),
                       static_cast<QWidget *>(selectTb), static_cast<QWidget *>(macroTb)})
        w->hide();
    if (m_pop)
        m_pop->hide();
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

void STrevelKbLeftView::installHandlers()
{
    KeyboardCallbacks::install(KeyboardCallbacks::keyClickHandler, this,
                               [this](KeyConfig key) { showKeyAssignment(key); });
    KeyboardCallbacks::install(KeyboardCallbacks::macroActionHandler, this,
                               [this](int index, int action) { handleMacroAction(index, action); });
}

void STrevelKbLeftView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installHandlers();
}

void STrevelKbLeftView::resizeEvent(QResizeEvent *) { layoutPanel(); }

void STrevelKbLeftView::layoutPanel()
{
    const int w = width();
    titleLb->setGeometry(0, 0, w, 25);
    // Key face.
    firstBtn->setGeometry(0, 35, w, 40);
    secondBtn->setGeometry(0, 85, w, 40);
    layoutConfirmButtons();
    // Macro face.
    createBtn->setGeometry(0, 37, w, 40);
    macroTb->setGeometry(0, 82, w, 350);
}

void STrevelKbLeftView::layoutConfirmButtons()
{
    KeyboardPanelLists::placeConfirmButtons(sureBtn, cancleBtn,
                                            secondBtn->isHidden() ? firstBtn->geometry() : secondBtn->geometry());
}

bool STrevelKbLeftView::eventFilter(QObject *watched, QEvent *event)
{
    // One outside click or Esc closes both lists.
    if (KeyboardPanelLists::closeListsOn(watched, event, {selectTb, m_pop.data()}))
        return true;
    return QWidget::eventFilter(watched, event);
}

void STrevelKbLeftView::tell(const QString &key)
{
    const QString text = L(key);
    Hud::shared()->showToast(text, window());
    emit userTold(text);
}

void STrevelKbLeftView::showDeleteAlert(std::function<void(bool)> confirm)
{
    QWidget *host = window();
    if (!host)
        return;
    auto *alert = new KCustomAlertView(L(QStringLiteral("确定删除？")), L(QStringLiteral("确认")),
                                       L(QStringLiteral("取消")), host);
    alert->clickHandle = std::move(confirm);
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
