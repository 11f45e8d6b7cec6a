/*
 * Turns controller button edges into an editable list of macro steps and hands the result to a
 * callback. loadMacro() copies the macro into model and oldmodel, and buildUI() converts its
 * records to items; while recordStatus is true, handleButtonEvent() appends delays and key edges
 * to items. Loop settings go straight into model.model, but edited steps stay in items until
 * editedMacro() converts them back. Saving and leaving both end in close(), which only hides the
 * view, so it can be loaded again.
 */
#include "gamepad/views/GamePadMacroRecordView.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/views/BaseKeyView.h"
#include "kit/KCustomAlertView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "macro/ControllerMacroSteps.h"
#include "macro/CountTableView.h"
#include "macro/CustomTextView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "macro/MacroCollectionCell.h"
#include "macro/MacroStepCollectionView.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QLabel>
#include <QPointer>

GamePadMacroRecordView::GamePadMacroRecordView(QWidget *parent)
    : MacroEditorBase(parent), cache(&ControllerMacroCacheManager::shared())
{
    keyJoyManager.onButtonEvent = [this](const ButtonEvent &e) {
        const bool pressed = e.state == ButtonState::pressed;
        handleButtonEvent(e.button, pressed, pressed ? e.interval : e.duration);
    };
    sameTimeWidth = 250;
    gapWidthInMulti = 150;

    recordButton = new KTitleButton(this);
    recordButton->setTitle(L(QStringLiteral("录制按键")), 16, 10);
    recordButton->clickHandle = [this] { toggleRecording(); };
    deleteButton = new KTitleButton(this);
    deleteButton->setTitle(L(QStringLiteral("删除")), 16, 10);
    deleteButton->clickHandle = [this] { deleteSelectedStep(); };
    deleteButton->hide();
    deleteButtonWidget = deleteButton;

    showLb = new QLabel(L(QStringLiteral("请点击 录制按键 开始录制")), this);
    showLb->setAlignment(Qt::AlignCenter);
    QFont f = showLb->font();
    f.setPixelSize(18);
    showLb->setFont(f);
    QPalette p = showLb->palette();
    p.setColor(QPalette::WindowText, QColor(255, 255, 255, 204));
    showLb->setPalette(p);
    // The hint lies over the middle of the view, so clicks have to pass through it to whatever is
    // underneath.
    showLb->setAttribute(Qt::WA_TransparentForMouseEvents);

    backBtn->clickHandle = [this] { backAction(); };
    saveButton->clickHandle = [this] { saveMacro(); };
    gapTimeView->changeHandler = [this](const QString &t) {
        bool ok = false;
        // Text that is not a number, or a number above 4294967295, fails to convert and is stored
        // as 0.
        const uint v = t.toUInt(&ok);
        model.model.intervalMs = ok ? v : 0;
    };
    countTimeView->changeHandler = [this](const QString &t) {
        bool ok = false;
        const uint v = t.toUInt(&ok);
        model.model.cyclesNum = ok ? v : 0;
    };
    countTb->raise();
    buildUI();
}

void GamePadMacroRecordView::layoutRecordButton()
{
    // Keeps the button 41 from the right edge: in a view 1000 wide it starts at 821 and ends at
    // 959.
    recordButton->setGeometry(width() - 41 - 138, 97, 138, 46);
    showLb->setGeometry((width() - 300) / 2, (height() - 40) / 2, 300, 40);
}

void GamePadMacroRecordView::buildUI()
{
    recordStatus = false;
    // The constructor comes through here before setFlavour() can be called, so that first call
    // takes the branch by device kind.
    setKeyReporting(false);
    items = m_flavour.toItems ? m_flavour.toItems(model.lundenDatas) : ControllerMacroSteps::macroItems(model.lundenDatas);
    uniqueTimeBtn->setIsSelect(false);
    sameTimeView->setValueText(QStringLiteral("30"));
    sameTimeView->setFieldEnabled(false);
    // The items were just replaced, so an old index could point at a different step or past the
    // end.
    selectIndex = MacroStepEditing::kNoSelection;
    reloadCollection();
    refreshState();
}

void GamePadMacroRecordView::loadMacro(const ControllerMacroDataModel &macro)
{
    model = macro;
    oldmodel = macro;
    buildUI();
    setRecordMacro(true);
    QPointer<GamePadMacroRecordView> self(this);
    // The title and the loop fields are filled in 100 ms later. The view may be gone by then,
    // which the QPointer check covers.
    Scheduler::instance()->schedule(100, [self] {
        if (!self)
            return;
        self->titleLb->setText(self->model.model.nameText());
        self->titleLb->adjustSize();
        self->titleLb->move((self->width() - self->titleLb->width()) / 2, 30);
        // One cycle means mode 0, 0xFFFFFFFF means mode 1 and any other count means mode 2. A
        // macro with 5 cycles therefore opens in mode 2 and keeps its 5.
        const quint32 c = self->model.model.cyclesNum;
        self->setLoopMode(c == 1 ? 0 : (c == 0xFFFFFFFFu ? 1 : 2));
        self->refreshState();
    }, this);
}

void GamePadMacroRecordView::setRecordMacro(bool on)
{
    m_isRecordMacro = on;
    GamepadManager::shared().isRecordMacro = on;
    emit isRecordMacroChanged(on);
}

void GamePadMacroRecordView::setKeyReporting(bool on)
{
    // A flavour's own switch replaces the choice by device kind altogether; the signal goes out on
    // both paths.
    if (m_flavour.keyReporting) {
        m_flavour.keyReporting(on);
        emit keyReportingRequested(on);
        return;
    }
    // The Lunden and Corvat function pages poll keys while controlNeedStop
    // is false; every other controller switches its key reporting.
    const DeviceType kind = KDeviceManager::shared().connectedDevice;
    if (kind == DeviceType::Lunden || kind == DeviceType::Corvat)
        GamepadManager::shared().controlNeedStop = !on;
    else
        GamepadKeyReporting::setKeyReportingState(on, QStringLiteral("宏录制"));
    emit keyReportingRequested(on);
}

void GamePadMacroRecordView::installKeyHandlers()
{
    BaseKeyView::installReceivers(BaseKeyView::receiversFor(this, &keyJoyManager));
}

void GamePadMacroRecordView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installKeyHandlers();
    if (m_flavour.shown)
        m_flavour.shown();
}

void GamePadMacroRecordView::refreshState()
{
    KData::shared().getKeyStatus = recordStatus;
    showLb->setVisible(items.isEmpty() && !recordStatus);
    // Back and Save are held off twice while recording: the buttons are disabled here, and
    // backAction() and saveMacro() return early, which also covers direct calls.
    backBtn->setIsEnabled(!recordStatus);
    backBtn->applyEnabled();
    clearButton->setIsEnabled(!recordStatus);
    saveButton->setIsEnabled(!recordStatus);
    recordButton->setTitle(L(recordStatus ? QStringLiteral("停止录制") : QStringLiteral("录制按键")), 16, 10);
}

void GamePadMacroRecordView::toggleRecording()
{
    // Flipped first, because refreshState() takes the button states and title from it and
    // setKeyReporting() is given the new value.
    recordStatus = !recordStatus;
    refreshState();
    setKeyReporting(recordStatus);
    // The first interval of a recording counts from its start.
    keyJoyManager.resetPressTimes();
    emit recordingChanged(recordStatus);
}

// Appends the pause that comes before the next key step. With the unified time switched on, the
// measured time is ignored and timeStr is used. Otherwise the seconds are cut to whole
// milliseconds: 0.25 becomes 250, while 0.0004 becomes 0 and adds no step.
void GamePadMacroRecordView::addDelay(double seconds)
{
    if (uniqueTimeBtn->isSelect()) {
        items.append(PavlinMacroKeyModel::delay(timeStr));
        return;
    }
    const qint64 ms = qint64(seconds * 1000.0);
    if (ms >= 1)
        items.append(PavlinMacroKeyModel::delay(QString::number(ms)));
}

void GamePadMacroRecordView::handleButtonEvent(const QString &button, bool pressed, std::optional<double> seconds)
{
    if (!recordStatus)
        return;
    if (atStepLimit()) {
        showStepLimitToast();
        refreshState();
        return;
    }
    // The match on P is case-sensitive and looks anywhere in the name, so a button whose name
    // holds a capital P is left out, as are Star and Home.
    if (button.contains(QLatin1Char('P')) || button == QLatin1String("Star") || button == QLatin1String("Home"))
        return;
    // A press without a time, such as the very first edge, is still recorded, just without a delay
    // before it. A release without a time is dropped.
    if (pressed) {
        if (seconds)
            addDelay(*seconds);
        items.append({PavlinKeyStatusEnum::KeyDown, 0, 0, button});
    } else {
        if (!seconds)
            return;
        addDelay(*seconds);
        items.append({PavlinKeyStatusEnum::KeyUp, 0, 0, button});
    }
    reloadSteps();
}

// A newly chosen mode starts from zeroed values, so numbers from the previous mode are not carried
// over. With loopDefaults on, row 0 ends up with 1 cycle and no interval, row 1 with 0xFFFFFFFF
// cycles and 30 ms, and row 2 with 1 cycle and 30 ms.
void GamePadMacroRecordView::selectLoopMode(int row)
{
    model.model.intervalMs = 0;
    model.model.cyclesNum = 0;
    setLoopMode(row == 1 ? 1 : (row == 0 ? 0 : 2));
}

// Applies a mode to the numbers model already holds, then shows them in the fields. Mode 2 fills
// in zeros only: 5 cycles at 0 ms become 5 cycles at 30 ms, and 5 at 100 ms stay as they are.
// Without loopDefaults the zeros are left alone.
void GamePadMacroRecordView::setLoopMode(int mode)
{
    countTb->hide();
    loopMode = mode;
    showLoopModeOnSelector(mode);
    auto &h = model.model;
    if (mode == 0) {
        h.cyclesNum = 1;
    } else if (mode == 1) {
        h.cyclesNum = 0xFFFFFFFFu;
        if (h.intervalMs == 0 && m_flavour.loopDefaults)
            h.intervalMs = 30;
    } else if (m_flavour.loopDefaults) {
        if (h.cyclesNum == 0)
            h.cyclesNum = 1;
        if (h.intervalMs == 0)
            h.intervalMs = 30;
    }
    gapTimeView->setValueText(QString::number(h.intervalMs));
    countTimeView->setValueText(QString::number(h.cyclesNum));
    placeLoopFields(mode);
}

// Works on a copy, so model keeps the steps it was loaded with. maxSteps is counted after the
// conversion, from the records and not from items.
ControllerMacroDataModel GamePadMacroRecordView::editedMacro() const
{
    ControllerMacroDataModel m = model;
    m.lundenDatas = m_flavour.toSteps ? m_flavour.toSteps(items) : ControllerMacroSteps::macroRecords(items);
    m.model.maxSteps = quint16(m.lundenDatas.size());
    return m;
}

void GamePadMacroRecordView::saveMacro()
{
    if (recordStatus || items.isEmpty())
        return;
    // A copy taken before the callback runs, so a callback that loads another macro into this view
    // does not change what is being saved.
    const ControllerMacroDataModel m = editedMacro();
    if (m.isActive) {
        // Closing and clearing the recording flag come before handlerDiss: if the callback calls
        // loadMacro(), the flag is set again, and clearing it afterwards would undo that.
        close();
        setRecordMacro(false);
        if (handlerDiss)
            handlerDiss(m);
        return;
    }
    // An inactive macro is stored here; one the cache already contains is updated instead of being
    // added again.
    if (cache->containsMacro(m, currentPlatform))
        cache->updateMacro(m, currentPlatform);
    else
        cache->addMacro(m, currentPlatform);
    close();
    setRecordMacro(false);
    if (handlerDiss)
        handlerDiss(ControllerMacroDataModel());
}

void GamePadMacroRecordView::backAction()
{
    if (recordStatus)
        return;
    setRecordMacro(false);
    // The steps as they would be saved, against the macro as loaded.
    ControllerMacroDataModel now = model;
    now.lundenDatas = ControllerMacroSteps::macroRecords(items);
    if (now == oldmodel) {
        close();
        return;
    }
    // m_alert stays set until the user answers, so pressing Back repeatedly does not stack up
    // questions.
    if (m_alert)
        return;
    m_alert = new KCustomAlertView(L(QStringLiteral("内容未保存，确认退出？")), L(QStringLiteral("确认")),
                                   L(QStringLiteral("取消")), this);
    QPointer<GamePadMacroRecordView> self(this);
    m_alert->clickHandle = [self](bool confirmed) {
        if (!self)
            return;
        self->m_alert = nullptr;
        if (confirmed)
            self->close();
    };
}

void GamePadMacroRecordView::close()
{
    // Key status and reporting are switched off before closed() goes out, so a host that turns
    // them on again in response does not have that undone here.
    KData::shared().getKeyStatus = false;
    setKeyReporting(false);
    hide();
    emit closed();
}

void GamePadMacroRecordView::configureCell(MacroCollectionCell *cell, int index)
{
    cell->configureGamepadStep(items.at(index), currentPlatform);
    QPointer<GamePadMacroRecordView> self(this);
    cell->changeHandler = [self, index](const QString &text) {
        // The handler holds an index, not the step itself, and items may have become shorter since
        // the cell was set up.
        if (self && index < self->items.size())
            self->items[index].name = text;
    };
}

QSize GamePadMacroRecordView::stepSize(int index) const
{
    const PavlinMacroKeyModel &s = items.at(index);
    // A step whose timer is 0 gets its width from the cell class, which is given 60 for names
    // containing Joy and 40 for others. The rest are as wide as their text, but at least 40.
    if (s.timer == 0)
        return {MacroCollectionCell::gamepadStepWidth(s, currentPlatform, s.name.contains(QLatin1String("Joy")) ? 60 : 40), 40};
    return {std::max(textWidth(s.name), 40), 40};
}

void GamePadMacroRecordView::onItemSelected(int index)
{
    MacroEditorBase::onItemSelected(index);
    // An index past the cells built so far gets the base class's handling only.
    if (index < collectionView->cells().size())
        collectionView->cells().at(index)->setGamepadSelected(true);
}

void GamePadMacroRecordView::onItemDeselected(int index)
{
    MacroEditorBase::onItemDeselected(index);
    if (index < collectionView->cells().size())
        collectionView->cells().at(index)->setGamepadSelected(false);
}
