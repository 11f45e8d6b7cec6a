#include "keyboard/views/KeyboardLeftPanel.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardPanelLists.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "macro/MacroTableView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

KeyboardLeftPanel::KeyboardLeftPanel(HIDManager *hub, QWidget *parent)
    : QWidget(parent)
    , titleLb(LightRows::makeTitleLabel(this))
    , createBtn(new KTitleButton(this))
    , slider(new SegmentedSlider(SegmentedSliderCell::fiveStep(), this))
    , firstBtn(new KSelectButton(this))
    , secondBtn(new KSelectButton(this))
    , sureBtn(new KTitleButton(this))
    , cancleBtn(new KTitleButton(this))
    , selectTb(new SelectTableView(this))
    , popTb(new PopTableView(this))
    , macroTb(new MacroTableView(this))
    , enableCheck(nullptr)
    , m_hub(hub ? hub : HIDManager::shared())
    , m_keySave(m_hub, this)
{
    setObjectName(QStringLiteral("keyboardLeftPanel"));
    enableCheck = new KeyboardEnableCheck(m_hub, this);
    firstBtn->setAccessibleName(QStringLiteral("keyCategory"));
    secondBtn->setAccessibleName(QStringLiteral("keyValue"));
    sureBtn->setAccessibleName(QStringLiteral("keySave"));
    cancleBtn->setAccessibleName(QStringLiteral("keyCancel"));
    createBtn->setAccessibleName(QStringLiteral("newMacro"));
    slider->setAccessibleName(QStringLiteral("volumeLevel"));
    m_pop = popTb;
    selectTb->hide();
    popTb->hide();

    connect(firstBtn, &BaseButton::clicked, this, &KeyboardLeftPanel::openCategoryList);
    connect(secondBtn, &BaseButton::clicked, this, &KeyboardLeftPanel::openValueList);
    connect(sureBtn, &BaseButton::clicked, this, &KeyboardLeftPanel::saveKeyAssignment);
    connect(cancleBtn, &BaseButton::clicked, this, &KeyboardLeftPanel::cancelKeyAssignment);
    connect(createBtn, &BaseButton::clicked, this,
            [] { KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, true, 0, false); });
    QPointer<KeyboardLeftPanel> self(this);
    selectTb->clickHandle = [self](int row) {
        if (self)
            self->handleListChoice(row);
    };
    macroTb->type = MacroDeviceType::PavlinKb;
    macroTb->clickHandle = [self](bool mainArea, int row, QPointF, float offset) {
        if (self)
            self->handleMacroRowClick(mainArea, row, offset);
    };
    slider->setRange(1, 5);
    slider->setContinuous(false);
    slider->onValueChanged = [self](double v) {
        if (self)
            self->sliderValueChangeWithSlider(int(std::lround(v)));
    };
    // One outside-click filter for the panel's two pop-up lists.
    qApp->installEventFilter(this);
    reloadForFunctionType();
}

KeyboardLeftPanel::~KeyboardLeftPanel()
{
    qApp->removeEventFilter(this);
    // A save still waiting leaves no overlay behind.
    if (m_keySave.isWaiting())
        Hud::shared()->hideLoading();
    if (m_pop && m_pop->parent() != this)
        delete m_pop.data();
}

void KeyboardLeftPanel::hideAllChildren()
{
    for (QWidget *w : {static_cast<QWidget *>(titleLb), static_cast<QWidget *>(createBtn),
                       static_cast<QWidget *>(slider), static_cast<QWidget *>(firstBtn),
                       static_cast<QWidget *>(secondBtn), static_cast<QWidget *>(sureBtn),
                       static_cast<QWidget *>(cancleBtn), static_cast<QWidget *>(selectTb),
                       static_cast<QWidget *>(macroTb)})
        w->hide();
    if (m_pop)
        m_pop->hide();
}

void KeyboardLeftPanel::reloadForFunctionType()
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
    case FunctionType::volume:
        buildVolumePanel();
        break;
    default:
        break;
    }
    layoutPanel();
    installHandlers();
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    enableCheck->holdOff();
}

void KeyboardLeftPanel::installHandlers()
{
    KeyboardCallbacks::install(KeyboardCallbacks::keyClickHandler, this,
                               [this](KeyConfig key) { showKeyAssignment(key); });
    KeyboardCallbacks::install(KeyboardCallbacks::macroActionHandler, this,
                               [this](int index, int action) { handleMacroAction(index, action); });
}

void KeyboardLeftPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installHandlers();
}

void KeyboardLeftPanel::resizeEvent(QResizeEvent *) { layoutPanel(); }

void KeyboardLeftPanel::layoutPanel()
{
    const int w = width();
    titleLb->setGeometry(0, 0, w, 25);
    // Key panel.
    firstBtn->setGeometry(0, 35, w, 40);
    secondBtn->setGeometry(0, 85, w, 40);
    layoutSaveAndCancel();
    // Macro panel.
    createBtn->setGeometry(0, 37, w, 40);
    macroTb->setGeometry(0, 82, w, 350);
    // Volume panel: the numbers stand under the bar.
    slider->setGeometry(0, 50, w, 45);
}

void KeyboardLeftPanel::layoutSaveAndCancel()
{
    KeyboardPanelLists::placeConfirmButtons(sureBtn, cancleBtn,
                                            secondBtn->isHidden() ? firstBtn->geometry() : secondBtn->geometry());
}

bool KeyboardLeftPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (KeyboardPanelLists::closeListsOn(watched, event, {selectTb, m_pop.data()}))
        return true;
    return QWidget::eventFilter(watched, event);
}

PavlinKBDevice *KeyboardLeftPanel::keyboardDevice() const
{
    PavlinKBDevice *device = m_hub ? m_hub->connectedPavlinKBDevice.get() : nullptr;
    return device && !device->isRemoved() ? device : nullptr;
}

void KeyboardLeftPanel::tell(const QString &key)
{
    const QString text = L(key);
    Hud::shared()->showToast(text, window());
    emit userTold(text);
}

void KeyboardLeftPanel::showDeleteAlert(std::function<void(bool)> completion)
{
    QWidget *host = window();
    if (!host)
        return;
    auto *alert = new KCustomAlertView(L(QStringLiteral("确定删除？")), L(QStringLiteral("确认")),
                                       L(QStringLiteral("取消")), host);
    alert->clickHandle = std::move(completion);
}

// --- Volume -------------------------------------------------------------------

void KeyboardLeftPanel::buildVolumePanel()
{
    // The keyboard's own level is not asked for here: the profile read with
    // the page carries it (volumeLv), and a reported level arrives through
    // the hub's handlerGetVoice.
    titleLb->setText(L(QStringLiteral("调整音量等级")));
    titleLb->show();
    slider->show();
    if (m_hub) {
        QPointer<KeyboardLeftPanel> self(this);
        m_hub->handlerGetVoice = [self](int level) {
            if (self)
                self->showVolumeLevel(level);
        };
    }
    showVolumeLevel(qMin<int>(KSaveKeyData::shared().pavlinKbConfig.volumeLv, 5));
}

void KeyboardLeftPanel::showVolumeLevel(int level)
{
    slider->setIntegerValue(qBound(1, level, 5));
    slider->update();
}

void KeyboardLeftPanel::sliderValueChangeWithSlider(int level)
{
    const int n = qBound(1, level, 5);
    slider->setIntegerValue(n);
    KData::shared().voice = QString::number(n);
    KSaveKeyData::shared().currentPavlinKbConfig.volumeLv = quint8(n);
    PavlinKBDevice *device = keyboardDevice();
    if (!KSaveKeyData::shared().isNeedSync || !device)
        return;
    PavlinHeader h = PavlinHeader::command(PavlinCmd::KEYBOARD_WRITE_DATA_CMD);
    h.len = 1;
    h.offset = volumeOffset;
    device->sendCommand(PavlinCmd::KEYBOARD_WRITE_VOLUME_DATA_CMD, h.toBytes() + QByteArray(1, char(n)));
}
