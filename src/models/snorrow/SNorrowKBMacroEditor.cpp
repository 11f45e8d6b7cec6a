/*
 * Edits one macro on working copies: loadModel fills items and macrobasicInfo, key events and the
 * controls change them, and saveClicked puts both back into a model for the store. A macro with
 * isOpen set then goes through writeToKeyboard, whose result arrives later in a callback. While
 * shown, the editor holds shared key state (handlerKey, timaGap, isStopDealKey) that showEvent
 * takes and backClicked gives back, so closing has to go through backClicked. m_opening ties a
 * late result to the session that saved.
 */
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroLists.h"

#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroManager.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "macro/CountTableView.h"
#include "macro/CustomTextView.h"
#include "macro/MacroCollectionCell.h"
#include "macro/MacroCreateView.h"
#include "macro/MacroDataManager.h"
#include "kit/Hud.h"
#include "macro/MacroStepCollectionView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>

namespace {

// Plain text format keeps a translated string from being read as rich text if it happens to hold
// markup characters.
QLabel *makeLabel(QWidget *parent, int pixelSize, const QString &colour)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return label;
}

// Only the French and German editions move keys in the matrix; the others that tableOf knows
// differ by legend table alone, so they get none.
MacroCreateView::LayoutSwap swapOf(PavlinType edition)
{
    if (edition == PavlinType::K_France)
        return MacroCreateView::LayoutSwap::france;
    if (edition == PavlinType::K_Germany)
        return MacroCreateView::LayoutSwap::germany;
    return MacroCreateView::LayoutSwap::none;
}

KeyLayoutTable tableOf(PavlinType edition)
{
    switch (edition) {
    case PavlinType::K_UK: return KeyLayoutTable::UK;
    case PavlinType::K_Germany: return KeyLayoutTable::German;
    case PavlinType::K_France: return KeyLayoutTable::French;
    case PavlinType::K_Spain: return KeyLayoutTable::Spanish;
    default: return KeyLayoutTable::Default;
    }
}

// Blank, unreadable or overflowing text gives 0: " 12 " is 12, "abc" and "99999999999" are 0. For
// the repeat count that 0 reads as endless, for the interval as no pause.
int textToInt(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

SNorrowMacroCreateView::SNorrowMacroCreateView(QWidget *parent, const SNorrowKBPages &pages)
    : MacroEditorBase(parent), m_pages(pages.openedOn(nullptr))
{
    deleteButton = new KRecordButton(this);
    deleteButton->imageOnLeft = true;
    deleteButton->clickHandle = [this] { deleteSelectedStep(); };
    deleteButton->hide();
    deleteButtonWidget = deleteButton;
    recordButton = new KRecordButton(this);
    recordButton->imageOnLeft = true;
    recordButton->clickHandle = [this] { recordToggled(); };

    executionMethod = makeLabel(this, 20, QStringLiteral("#999999"));
    cycleMethod = makeLabel(this, 20, QStringLiteral("#999999"));
    cycleGap = makeLabel(this, 20, QStringLiteral("#999999"));
    tipLb = makeLabel(this, 16, QStringLiteral("#DB9B34"));
    tipLb->setWordWrap(true);
    tipLb->hide();
    showLb = makeLabel(this, 16, QStringLiteral("#999999"));
    showLb->setAlignment(Qt::AlignCenter);
    questionBtn = new KImageView(this);
    questionBtn->setImageName(QStringLiteral("questionIcon"));

    // The execution modes drop down under their button.
    selctBtn->clickHandle = [this] { showExecutionMenu(); };

    cycleBtn = new KSelectButton(this);
    cycleBtn->clickHandle = [this] { showCycleMenu(); };
    cycleCountTb = new SNorrowCustomMacroTableView(this);
    cycleCountTb->clickHandle = [this](int row) { selectCycleMode(row); };
    cycleCountTb->hide();
    // The execution modes drop down in the same choice list, in place of
    // the base's plain one (its rows and click move over).
    auto *modes = new SNorrowCustomMacroTableView(this);
    modes->datas = countTb->datas;
    modes->clickHandle = std::move(countTb->clickHandle);
    modes->hide();
    // The old list goes only after its rows and handler have been moved out. The inherited pointer
    // then takes the replacement, so code that uses countTb works on the new list.
    delete countTb;
    countTb = modes;
    countTb->raise();

    // The count and the interval: the base's two loop fields.
    countTimeView->type = ViewType::forLoop;
    // The typed text is stored as it stands; refreshRepeatControls turns it into a number only for
    // display, and saving copies the text.
    countTimeView->changeHandler = [this](const QString &t) { macrobasicInfo.countForloop = t; };
    gapTimeView->type = ViewType::gap;
    gapTimeView->changeHandler = [this](const QString &t) { macrobasicInfo.timeGap = t; };
    // Both fields stay shown (the base shows them for its mode 2).
    loopMode = 2;

    // Leaving is refused while recording runs, so the user has to stop it first.
    backBtn->clickHandle = [this] {
        if (!recordStatus)
            backClicked();
    };
    saveButton->clickHandle = [this] { saveClicked(); };
    countTb->raise();
    cycleCountTb->raise();
    // These calls come last because retranslate also lays everything out and touches every control
    // created above. A new control must exist before this point.
    retranslate();
    refreshState();
}

// Sets every text again in the current language and ends with a fresh layout. It can run
// repeatedly, so nothing here may add to what an earlier run left.
void SNorrowMacroCreateView::retranslate()
{
    MacroEditorBase::retranslate();
    deleteButton->normalConfig = KRecordButton::Content{QStringLiteral("record_delete"), L(QStringLiteral("删除"))};
    deleteButton->selectedConfig = deleteButton->normalConfig;
    deleteButton->setAccessibleName(L(QStringLiteral("删除")));
    recordButton->normalConfig = KRecordButton::Content{QStringLiteral("record_normal 1"), L(QStringLiteral("录制按键"))};
    recordButton->selectedConfig = KRecordButton::Content{QStringLiteral("record_select"), L(QStringLiteral("停止录制"))};
    recordButton->setAccessibleName(L(QStringLiteral("录制按键")));
    for (KRecordButton *b : {deleteButton, recordButton}) {
        b->applyConfig();
        b->updateColors();
    }

    executionMethod->setText(L(QStringLiteral("执行方式:")));
    cycleMethod->setText(L(QStringLiteral("循环方式:")));
    cycleGap->setText(L(QStringLiteral("循环间隔:")));
    tipLb->setText(QStringLiteral("⚠️ ") + L(QStringLiteral("此执行方式仅切换配置、断开连接、开 / 关机等操作才会停止执行")));
    showRecordHint();
    questionBtn->setToolTip(L(QStringLiteral("button_help_text")));
    questionBtn->setAccessibleName(L(QStringLiteral("button_help_text")));

    // Without the clearing, each language change would append the modes again. Row numbers are the
    // stored mode numbers, so the order must stay that of executionModeKeys().
    countTb->datas.clear();
    for (const QString &key : executionModeKeys())
        countTb->datas.append({L(key), QString()});
    countTb->reloadData();
    selctBtn->setAccessibleName(L(QStringLiteral("执行方式:")));
    cycleBtn->setAccessibleName(L(QStringLiteral("循环方式:")));
    cycleCountTb->datas.clear();
    for (const QString &key : cycleModeKeys())
        cycleCountTb->datas.append({L(key), QString()});
    cycleCountTb->reloadData();

    countTimeView->setLeadingText(QString());
    countTimeView->setTrailingText(L(QStringLiteral("次")));
    gapTimeView->setLeadingText(QString());
    gapTimeView->setTrailingText(L(QStringLiteral("毫秒")));
    sameTimeView->setLeadingText(L(QStringLiteral("统一间隔时间:")));
    refreshRepeatControls();
    // The labels' widths follow the language.
    QResizeEvent relaid(size(), size());
    // The handler is called directly because the size has not changed, and Qt sends no resize
    // event for an unchanged size.
    resizeEvent(&relaid);
}

SNorrowMacroCreateView::~SNorrowMacroCreateView() = default;

// The position in this list is the value saved as macroRepeatType: the third entry is mode 2.
// Reordering it would change what stored macros mean, and the warning shown from mode 2 upwards
// would move to other modes.
QStringList SNorrowMacroCreateView::executionModeKeys()
{
    return {QStringLiteral("单击启停"), QStringLiteral("长按执行"), QStringLiteral("单次执行"),
            QStringLiteral("单击重播")};
}

// selectCycleMode relies on this order: row 0 is a counted repeat, row 1 the endless one.
QStringList SNorrowMacroCreateView::cycleModeKeys() { return {QStringLiteral("自定义"), QStringLiteral("无限循环")}; }

// --- Layout ----------------------------------------------------------------------

void SNorrowMacroCreateView::layoutRecordButton()
{
    // Both buttons hang on the right edge: at a width of 1000 the record button starts at 1000 -
    // 51 - 138 = 811 and the delete button at 811 - 18 - 138 = 655.
    const int w = width();
    recordButton->setGeometry(w - 51 - 138, 97, 138, 46);
    deleteButton->setGeometry(recordButton->x() - 18 - 138, 97, 138, 46);
}

// Each row is built from left to right, every control starting from the right edge of the one
// before it, so the order of these statements matters. QRect::right() is x + width - 1, hence + 11
// for a gap of 10 pixels.
void SNorrowMacroCreateView::resizeEvent(QResizeEvent *event)
{
    MacroEditorBase::resizeEvent(event);
    const int h = height();
    const int left = 48;
    executionMethod->adjustSize();
    // Centres the label on the 40-pixel row: a label 24 high is moved down by 8, to y 105.
    executionMethod->move(left, 97 + (40 - executionMethod->height()) / 2);
    // Wide enough for the longest mode's name in the language shown (the
    // text sits 40 px from the left, the arrow takes the last 30).
    int modeWidth = 180;
    for (const QString &key : executionModeKeys())
        modeWidth = std::max(modeWidth, selctBtn->textField->fontMetrics().horizontalAdvance(L(key)) + 74);
    // The width found above is at least 180: a name 100 wide needs 174 and keeps 180, one 120 wide
    // gets 194.
    selctBtn->setGeometry(executionMethod->geometry().right() + 11, 97, modeWidth, 40);
    questionBtn->setGeometry(selctBtn->geometry().right() + 11, 105, 24, 24);
    // The warning under the drop-down, above the repeat row.
    tipLb->setGeometry(selctBtn->x(), selctBtn->geometry().bottom() + 2,
                       std::max(0, deleteButton->x() - selctBtn->x() - 10), 36);
    // The height works out at 40 pixels for each of the four modes, as the 80 of the repeat list
    // does for its two. A further entry needs a taller list.
    countTb->setGeometry(selctBtn->x(), selctBtn->geometry().bottom() + 1 + 5, selctBtn->width(), 160);

    const int row = 176;
    cycleMethod->adjustSize();
    cycleMethod->move(left, row + (40 - cycleMethod->height()) / 2);
    cycleBtn->setGeometry(cycleMethod->geometry().right() + 11, row, 170, 40);
    countTimeView->setGeometry(cycleBtn->geometry().right() + 11, row, 140, 40);
    cycleGap->adjustSize();
    cycleGap->move(countTimeView->geometry().right() + 31, row + (40 - cycleGap->height()) / 2);
    gapTimeView->setGeometry(cycleGap->geometry().right() + 11, row, 150, 40);
    cycleCountTb->setGeometry(cycleBtn->x(), cycleBtn->geometry().bottom() + 1 + 5, cycleBtn->width(), 80);

    uniqueTimeBtn->setGeometry(left, h - 23 - 40, 30, 40);
    sameTimeView->setGeometry(left + 30, h - 23 - 40, 350, 40);
    // The list's geometry is not set in this method, so the hint is centred on whatever place the
    // list has by now.
    const QRect list = collectionView->geometry();
    showLb->setGeometry(list.x(), list.y() + list.height() / 2 - 15, list.width(), 30);
    // The open lists overlap the controls below them and must stay on top in the stacking order.
    countTb->raise();
    cycleCountTb->raise();
}

void SNorrowMacroCreateView::showEvent(QShowEvent *event)
{
    MacroEditorBase::showEvent(event);
    // While the editor is open key bitmaps are taken every 0.05 s, the
    // keyboard's key reports stay off until recording starts, and the key
    // events reach the editor.
    KSaveKeyData::shared().isStopDealKey = false;
    KeyManager::shared().timaGap = 0.05;
    setKeyReporting(false);
    // Every show starts with the unified delay switched off and its field locked.
    uniqueTimeBtn->setIsSelect(false);
    sameTimeView->setFieldEnabled(false);
    QPointer<SNorrowMacroCreateView> self(this);
    // handlerKey is a single shared slot, so this replaces whichever handler was there. The
    // guarded pointer makes an event that comes after the editor's destruction do nothing.
    KeyManager::shared().handlerKey = [self](int index, int gap, bool isDown) {
        if (self)
            self->handleKeyEvent(index, gap, isDown);
    };
}

bool SNorrowMacroCreateView::eventFilter(QObject *watched, QEvent *event)
{
    // A press or a scroll outside the open repeat list closes it.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel) && cycleCountTb->isVisible()
        && watched->isWidgetType()) {
        // The position is taken in screen coordinates because the watched widget can be a
        // different one from the list. The type test above leaves only a press or a wheel event,
        // which makes both casts valid.
        const QPoint global = event->type() == QEvent::MouseButtonPress
                                  ? static_cast<QMouseEvent *>(event)->globalPosition().toPoint()
                                  : static_cast<QWheelEvent *>(event)->globalPosition().toPoint();
        const QRect listRect(cycleCountTb->mapToGlobal(QPoint(0, 0)), cycleCountTb->size());
        const QRect buttonRect(cycleBtn->mapToGlobal(QPoint(0, 0)), cycleBtn->size());
        // The button counts as inside, since its own click handler deals with the list.
        if (!listRect.contains(global) && !buttonRect.contains(global))
            cycleCountTb->hide();
    }
    // Closing the list does not consume the event: the base decides, so the same press can still
    // reach the control under it.
    return MacroEditorBase::eventFilter(watched, event);
}

// --- Model ------------------------------------------------------------------------

void SNorrowMacroCreateView::loadModel(const MacroDataModel &model)
{
    // Opening counts even for the same macro, so a rewrite still running from an earlier save no
    // longer finds its editor.
    ++m_opening;
    // mmodel stays as loaded until saving. Edits go to items and macrobasicInfo, so closing
    // without saving drops them.
    mmodel = model;
    KData::shared().configName = model.name;
    macrobasicInfo = {model.macroRepeatType, model.countForloop, model.timeGap};
    startObserveKey = true;
    // Recording is reset before refreshState runs, because that method derives the enabled buttons
    // and the hint from this flag and from items.
    recordStatus = false;
    recordButton->isSelected = false;
    recordButton->applyConfig();
    titleLb->setText(model.name);
    titleLb->adjustSize();
    titleLb->move((width() - titleLb->width()) / 2, 30);
    items = model.pavlinDatas;
    // A selection left from the previous macro would point into the new list of steps.
    selectIndex = MacroStepEditing::kNoSelection;
    deleteButton->hide();
    reloadCollection();
    refreshState();
    refreshRepeatControls();
    // Showing triggers showEvent, which takes over the key events. An editor without a parent
    // stays hidden here, as it would otherwise open as a window of its own.
    if (parentWidget())
        show();
}

// Only the display is brought in line; macrobasicInfo is left alone. A stored mode 7 shows as mode
// 0 but is saved as 7 again unless the user picks a mode.
void SNorrowMacroCreateView::refreshRepeatControls()
{
    // A stored mode outside the list shows as the first one.
    const QStringList modes = executionModeKeys();
    const int t = macrobasicInfo.macroRepeatType >= 0 && macrobasicInfo.macroRepeatType < modes.size()
                      ? int(macrobasicInfo.macroRepeatType)
                      : 0;
    selctBtn->setTitleWithImages(QString(), L(modes.at(t)), QStringLiteral("PullDown"));
    tipLb->setVisible(t >= 2);
    // The count decides both controls: "5" shows the custom mode with 5 in an editable field,
    // while "0" or unreadable text shows endless with the field locked.
    const int n = textToInt(macrobasicInfo.countForloop);
    countTimeView->setFieldEnabled(n >= 1);
    if (n < 1) {
        cycleBtn->setTitleWithImages(QString(), L(QStringLiteral("无限循环")), QStringLiteral("PullDown"));
        countTimeView->setValueText(QStringLiteral("♾️"));
    } else {
        cycleBtn->setTitleWithImages(QString(), L(QStringLiteral("自定义")), QStringLiteral("PullDown"));
        countTimeView->setValueText(QString::number(n));
    }
    gapTimeView->setValueText(QString::number(textToInt(macrobasicInfo.timeGap)));
}

// Locks back, clear and save while recording. Callers have to change recordStatus first, since
// everything here is derived from it.
void SNorrowMacroCreateView::refreshState()
{
    showRecordHint();
    backBtn->setIsEnabled(!recordStatus);
    backBtn->applyEnabled();
    clearButton->setIsEnabled(!recordStatus);
    saveButton->setIsEnabled(!recordStatus);
}

void SNorrowMacroCreateView::showRecordHint()
{
    const QString key = recordStatus ? m_pages.macroRecordingHint : m_pages.macroRecordHint;
    // With no key for the current state the old text stays in the label, which the visibility test
    // below then hides.
    if (!key.isEmpty())
        showLb->setText(L(key));
    showLb->setVisible(items.isEmpty() && !key.isEmpty());
}

// --- Recording ----------------------------------------------------------------------

void SNorrowMacroCreateView::recordToggled()
{
    // The flag flips first because refreshState, the button's look and the key reports all follow
    // its new value. The steps already there are kept, so a second recording continues after them.
    recordStatus = !recordStatus;
    refreshState();
    recordButton->isSelected = recordStatus;
    recordButton->applyConfig();
    recordButton->updateColors();
    setKeyReporting(recordStatus);
}

// Does nothing without a hub or a connected keyboard, so callers can use it in any state, as
// backClicked does on closing.
void SNorrowMacroCreateView::setKeyReporting(bool enabled)
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return;
    // The SNorrow pages' editor also serves the Trevel keyboard, whose
    // reports are switched on its Pavlin device; another family of the
    // SNorrow pages switches them on its own hub. Either way on the
    // keyboard the page was opened for, whichever card is shown now.
    PavlinKBDevice *keyboard = m_pages.device(hub);
    if (keyboard && m_pages.macroKind == MacroDeviceType::SNorrowPavlinKb
        && keyboard->ownKind() == DeviceType::S_TrevelKeyboard) {
        // The payload is a single byte, 1 for on and 0 for off.
        keyboard->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD, QByteArray(1, enabled ? '\1' : '\0'));
        return;
    }
    SNorrowKBDataManager *data = m_pages.dataOf(hub);
    // switchKeyReports takes the off state, the reverse of `enabled`, hence the negation.
    m_pages.onKeyboard(data, [data, enabled] {
        if (data && data->isConnected())
            data->switchKeyReports(!enabled, {});
    });
}

// Looks a key up in two steps: the swapped matrix position gives a map index, and the layout entry
// with that index gives the legend. The entry's number i also selects the key code, so layout
// tables and key configuration must keep the same order.
std::pair<quint8, QString> SNorrowMacroCreateView::keyStepFor(int index, PavlinType edition)
{
    const int swapped = MacroCreateView::swappedIndex(index, swapOf(edition));
    const auto map = mapKeyboardTypeFromRaw(swapped);
    if (!map || swapped > 116)
        return {0, QString()};
    const KeyLayoutTable table = tableOf(edition);
    for (int i = 0; i < keyConfigCount; ++i) {
        const KeyLayoutInfo info = keyLayoutInfoAt(table, i);
        if (info.mapIndex != *map)
            continue;
        // The first entry with the map index settles the search. If it has no key code, the loop
        // ends and the key counts as unknown.
        const auto key = keyConfigAt(i);
        if (!key)
            break;
        return {quint8(*key), MacroCreateView::stepNameFromLabel(info.label)};
    }
    return {0, QString()};
}

void SNorrowMacroCreateView::handleKeyEvent(int index, int gap, bool isDown)
{
    // Events that arrive before recording starts or after it stops leave the steps untouched.
    if (!startObserveKey || !recordStatus)
        return;
    // The limit is tested before anything is appended, so a refused event adds neither its delay
    // nor its key.
    if (atStepLimit()) {
        showStepLimitToast();
        return;
    }
    // The edition is read for each event, so the legends follow the type that is set at that
    // moment.
    const auto [code, name] = keyStepFor(index, KeyBoardType::shared().type);
    MacroStepEditing::appendKeyEvent(items, code, name, gap, isDown);
    reloadSteps();
}

// --- Repeat settings ------------------------------------------------------------------

void SNorrowMacroCreateView::showExecutionMenu()
{
    // Opening one list closes the other, so the two never lie over each other.
    cycleCountTb->hide();
    countTb->show();
    countTb->raise();
}

void SNorrowMacroCreateView::selectExecutionMode(int row)
{
    // The list closes even when the row is out of range; only the setting is then left as it was.
    countTb->hide();
    if (row < 0 || row >= executionModeKeys().size())
        return;
    macrobasicInfo.macroRepeatType = row;
    refreshRepeatControls();
}

void SNorrowMacroCreateView::showCycleMenu()
{
    countTb->hide();
    cycleCountTb->show();
    cycleCountTb->raise();
}

void SNorrowMacroCreateView::selectCycleMode(int row)
{
    cycleCountTb->hide();
    if (row < 0 || row >= cycleModeKeys().size())
        return;
    // Choosing the custom mode restarts the count at 1, even if it was 5 before. "0" is the stored
    // form of endless.
    macrobasicInfo.countForloop = row == 0 ? QStringLiteral("1") : QStringLiteral("0");
    refreshRepeatControls();
}

// --- Steps -------------------------------------------------------------------------------

void SNorrowMacroCreateView::configureCell(MacroCollectionCell *cell, int index)
{
    cell->configureKeyStep(items.at(index));
    // With the unified delay chosen, a single step's own field is locked.
    cell->upLb->setEnabled(!uniqueTimeBtn->isSelect());
    QPointer<SNorrowMacroCreateView> self(this);
    // The handler remembers only the index. The bound check covers a cell that reports a change
    // after steps were removed.
    cell->changeHandler = [self, index](const QString &text) {
        if (self && index < self->items.size())
            self->items[index].name = text;
    };
}

QSize SNorrowMacroCreateView::stepSize(int index) const
{
    if (index < 0 || index >= items.size())
        return {0, 40};
    const PavlinMacroKeyModel &s = items.at(index);
    const int w = textWidth(s.name);
    // A step with timer 0 is 40 wide for a one-character name, otherwise 25 wider than its text:
    // 50 gives 75. Other steps take the text's width but at least 40, so 30 gives 40 and 62 stays
    // 62.
    if (s.timer == 0)
        return {s.name.size() == 1 ? 40 : w + 25, 40};
    return {std::max(w, 40), 40};
}

void SNorrowMacroCreateView::onItemSelected(int index)
{
    MacroEditorBase::onItemSelected(index);
    // The base has run by now, so the index is tested against the cells as it left them.
    if (index >= 0 && index < collectionView->cells().size())
        collectionView->cells().at(index)->setBorder(2, Qt::white);
}

void SNorrowMacroCreateView::onItemDeselected(int index)
{
    if (index >= 0 && index < collectionView->cells().size())
        collectionView->cells().at(index)->setBorder(2, colorFromHexString(QStringLiteral("#296785")));
    MacroEditorBase::onItemDeselected(index);
}

// --- Saving and leaving -----------------------------------------------------------------------

void SNorrowMacroCreateView::saveClicked()
{
    // A macro without steps is not saved, and a running recording has to be stopped first.
    if (items.isEmpty() || recordStatus)
        return;
    // Only a macro held on the keyboard asks the gate, and it does so before the store changes, so
    // a refusal leaves nothing half done.
    if (mmodel.isOpen && writeGate && !writeGate())
        return;
    // Starting from the loaded model keeps the fields this editor does not change, such as the
    // name and the slot address.
    MacroDataModel saved = mmodel;
    saved.pavlinDatas = items;
    saved.timeGap = macrobasicInfo.timeGap;
    saved.countForloop = macrobasicInfo.countForloop;
    saved.macroRepeatType = macrobasicInfo.macroRepeatType;
    MacroDataManager::shared().mergeMacros({saved}, m_pages.macroKind);
    // The previous state has to be copied before mmodel is overwritten, because the rewrite needs
    // it to find and restore the old record.
    const MacroDataModel before = mmodel;
    mmodel = saved;
    // A macro that is only stored locally closes the editor at once. For the other kind
    // writeToKeyboard decides when it closes.
    if (saved.isOpen)
        writeToKeyboard(saved, before);
    else
        backClicked();
}

void SNorrowMacroCreateView::writeToKeyboard(const MacroDataModel &model, const MacroDataModel &before)
{
    SNorrowKBDataManager *data = m_pages.dataOf(DeviceHub::shared());
    // The macro manager of the keyboard the page was opened for, whichever
    // is shown now.
    SNorrowKBMacroManager *own = nullptr;
    // The function captures local variables by reference and `own` is read right after the call,
    // so this relies on onKeyboard running it before it returns.
    m_pages.onKeyboard(data, [&] {
        if (data && data->isConnected())
            own = SNorrowKBMacroManager::of(data);
    });
    // Without a keyboard the macro stays saved here and the editor open.
    if (!own)
        return;
    // The sign is tested before the conversion: -1 as quint64 would become 18446744073709551615.
    if (model.mapping < 0 || !own->isSlot(quint64(model.mapping))) {
        debugLog() << "Macro slot address refused:" << model.mapping;
        showMessage(L(QStringLiteral("宏写入键盘失败")));
        return;
    }
    QPointer<SNorrowKBMacroManager> macros(own);
    // A selected key the rewrite would refuse is found before the slot is
    // erased, so the keyboard keeps the record it has.
    if (!macros->selectedKeyResolves()) {
        showMessage(L(QStringLiteral("宏写入键盘失败")));
        backClicked();
        return;
    }
    // The editor as this save leaves it: once the user has closed it, or
    // opened it again (another macro, or this one afresh), the save ends
    // as one whose editor has gone.
    const auto self = [editor = QPointer<SNorrowMacroCreateView>(this), opening = m_opening] {
        // If the save was made at opening 3 and the user then goes back, the counter is 4 and this
        // gives null, although the editor object still exists.
        return editor && editor->m_opening == opening ? editor.data() : nullptr;
    };
    // Copied out because the callback can run after the editor and its m_pages are gone.
    const MacroDeviceType kind = m_pages.macroKind;
    // The slot is erased first; an erase that fails or is not known taken
    // leaves the editor open. The rewrite is the keyboard's (it runs on if
    // the editor goes; the keyboard's own record is put back when it does
    // not take the new one) and closes the editor whatever its result (for
    // a keyboard key and an accessory key alike), a failure told, an
    // outcome the keyboard left unknown told as such. A failure whose
    // editor has gone is told on the page shown; an erase refused then also
    // puts the stored macro back to the one the keyboard keeps.
    macros->rewrite(before, model, [self, model, before, kind](MacroEnd end, bool erased) {
        const QString told = L(end == MacroEnd::unknown ? SNorrowKBMacroManager::unknownText()
                                                        : QStringLiteral("宏写入键盘失败"));
        SNorrowMacroCreateView *editor = self();
        // Here the slot was not erased, so an editor still open stays open with its steps and the
        // user can save again.
        if (!erased && end != MacroEnd::done) {
            if (editor)
                return editor->showMessage(told);
            // Only a refusal shows that the keyboard still has the old record. After an unknown
            // outcome the store keeps the new macro.
            if (end == MacroEnd::refused)
                MacroDataManager::shared().updateMacro(model.name, before, kind);
            Hud::shared()->showToast(told, nullptr);
            return;
        }
        // From here on the slot was erased or the rewrite succeeded. With the editor gone, success
        // is silent and a failure appears as a toast.
        if (!editor) {
            if (end != MacroEnd::done)
                Hud::shared()->showToast(told, nullptr);
            return;
        }
        if (end != MacroEnd::done)
            editor->showMessage(told);
        // Reached after success and failure alike, and only while the save's own session is still
        // open, so it cannot close an editor reopened meanwhile.
        editor->backClicked();
    });
}

// The one way out of the editor: it undoes what showEvent set up and is also called by the save
// paths.
void SNorrowMacroCreateView::backClicked()
{
    // From now on a rewrite still running treats the editor as gone, even though the object lives
    // on hidden.
    ++m_opening;
    setKeyReporting(false);
    recordStatus = false;
    KeyboardCallbacks::call(KeyboardCallbacks::functionPageRefreshHandler, true);
    KSaveKeyData::shared().isStopDealKey = true;
    KeyManager::shared().timaGap = 0.2;
    // Clears the shared slot, so key events stop reaching the hidden editor.
    KeyManager::shared().handlerKey = nullptr;
    countTb->hide();
    cycleCountTb->hide();
    hide();
    // Emitted last, when the editor is hidden and the shared state restored, so a receiver that
    // opens it again is not undone by the lines above.
    emit closed();
}
