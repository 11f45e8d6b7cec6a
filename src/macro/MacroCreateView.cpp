/*
 * Runs an editing session on copies: startRecording() loads a macro into the step list and the
 * loop settings, and mmodel keeps it as it was opened. While recording, key changes from the host
 * become steps through keyStep() and MacroStepEditing. Nothing reaches the store until
 * saveMacro(), which stores the macro first and then, if it has a key code, writes it to the
 * keyboard. A finished write closes the editor through backClicked(), the same way as the back
 * button.
 */
#include "macro/MacroCreateView.h"

#include "kit/ColorUtils.h"
#include "kit/KImageButtons.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "macro/CountTableView.h"
#include "macro/CustomTextView.h"
#include "macro/KeyboardFlashTransport.h"
#include "macro/MacroCollectionCell.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroStepCollectionView.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Picks between the two sets of button pictures; any language other than "zh-Hans" gets the
// English ones.
bool chinese() { return Localizer::instance()->language() == QLatin1String("zh-Hans"); }

} // namespace

MacroCreateView::MacroCreateView(QWidget *parent) : MacroEditorBase(parent)
{
    deleteButton = new KRecordImgButton(this);
    deleteButton->setImages(chinese() ? QStringLiteral("Delete_Enter") : QStringLiteral("Deleteen_Enter"),
                            chinese() ? QStringLiteral("Delete_Normal") : QStringLiteral("Deleteen_Normal"));
    deleteButton->textField->setText(L(QStringLiteral("删除")));
    deleteButton->clickHandle = [this] { deleteSelectedStep(); };
    deleteButton->hide();
    deleteButtonWidget = deleteButton;
    recordButton = new KRecordImgButton(this);
    recordButton->clickHandle = [this] { toggleRecording(); };
    applyRecordImages();

    backBtn->clickHandle = [this] { backClicked(); };
    saveButton->clickHandle = [this] { saveMacro(); };
    // Typed values go into loop only. mmodel keeps the opened values, which setLoopMode() reads
    // again.
    gapTimeView->changeHandler = [this](const QString &t) { loop.timeGap = t; };
    countTimeView->changeHandler = [this](const QString &t) { loop.countForloop = t; };
    showLoopModeOnSelector(0);
    // Moves the table above its siblings, so that widgets created later do not cover it.
    countTb->raise();
}

MacroCreateView::~MacroCreateView() = default;

void MacroCreateView::layoutRecordButton()
{
    // QRect::right() is the last column inside the rectangle, hence the + 1 before the gap of 18.
    // A delete button at 100 and 138 wide ends at 237, which puts this one at 256.
    recordButton->setGeometry(deleteButton->geometry().right() + 1 + 18, 97, 138, 46);
}

// Does nothing without a connected keyboard. The pointer turns null by itself when the transport
// is destroyed.
void MacroCreateView::setKeyReporting(bool on)
{
    if (m_transport && m_transport->isConnected())
        m_transport->setKeyReporting(on);
}

void MacroCreateView::applyRecordImages()
{
    if (recordStatus)
        recordButton->setImages(chinese() ? QStringLiteral("Stop_Enter") : QStringLiteral("Stopen_Enter"),
                                chinese() ? QStringLiteral("Stop_Normal") : QStringLiteral("Stopen_Normal"));
    else
        recordButton->setImages(chinese() ? QStringLiteral("Record_Enter") : QStringLiteral("Recorden_Enter"),
                                chinese() ? QStringLiteral("Record_Normal") : QStringLiteral("Recorden_Normal"));
    recordButton->textField->setText(L(recordStatus ? QStringLiteral("停止录制") : QStringLiteral("录制按键")));
}

// mmodel has to be set before setLoopMode(), which fills the loop fields from it. Recording starts
// switched off, and both the host and the keyboard are told so, whatever state the last session
// ended in.
void MacroCreateView::startRecording(const MacroDataModel &macro)
{
    mmodel = macro;
    loop.timeGap = macro.timeGap;
    loop.countForloop = macro.countForloop;
    loop.doCountType = macro.doCountType;
    startObserveKey = true;
    recordStatus = false;
    applyRecordImages();
    emit keyStatusChanged(false);
    setKeyReporting(false);
    titleLb->setText(macro.name);
    // The label is resized to the new name first, because centring uses its width.
    titleLb->adjustSize();
    titleLb->move((width() - titleLb->width()) / 2, 30);
    uniqueTimeBtn->setIsSelect(false);
    sameTimeView->setValueText(QStringLiteral("30"));
    sameTimeView->setFieldEnabled(false);
    setLoopMode(int(macro.doCountType));
    // A copy: edits change this list and leave the stored macro alone until it is saved.
    items = macro.pavlinDatas;
    selectIndex = MacroStepEditing::kNoSelection;
    deleteButton->hide();
    reloadCollection();
    // Shown again over the host page after an earlier close.
    if (parentWidget())
        show();
}

void MacroCreateView::toggleRecording()
{
    recordStatus = !recordStatus;
    applyRecordImages();
    emit keyStatusChanged(recordStatus);
    setKeyReporting(recordStatus);
}

// Each pair works in both directions, so swapping twice gives the first index back. With france 12
// becomes 28 and 28 becomes 12, while 13 stays; index 37 pairs with 34 there but with 36 under
// germany.
int MacroCreateView::swappedIndex(int k, LayoutSwap swap)
{
    static const std::pair<int, int> france[] = {{12, 28}, {24, 59}, {34, 37}};
    static const std::pair<int, int> germany[] = {{36, 37}};
    auto apply = [k](const auto &pairs) {
        for (const auto &[a, b] : pairs) {
            if (k == a)
                return b;
            if (k == b)
                return a;
        }
        return k;
    };
    if (swap == LayoutSwap::france)
        return apply(france);
    if (swap == LayoutSwap::germany)
        return apply(germany);
    return k;
}

// Takes what follows the last "VV". A label without it is returned whole, since split() then gives
// a single part.
QString MacroCreateView::stepNameFromLabel(const QString &label)
{
    return label.split(QStringLiteral("VV")).last();
}

std::pair<quint8, QString> MacroCreateView::keyStep(int keyIndex) const
{
    const int m = swappedIndex(keyIndex, layoutSwap);
    // The range is tested after the swap, on the index that is looked up. An unset keyLookup has
    // to be caught here because calling an empty std::function throws.
    if (m < 0 || m > 116 || !keyLookup)
        return {0, QString()};
    if (const auto key = keyLookup(m))
        return {key->first, stepNameFromLabel(key->second)};
    return {0, QString()};
}

// Key changes count only while recording. The step limit is tested before anything is appended, so
// an event at the limit shows the toast and leaves the list unchanged.
void MacroCreateView::handleKeyEvent(int keyIndex, int milliseconds, bool pressed)
{
    if (!startObserveKey || !recordStatus)
        return;
    if (atStepLimit()) {
        showStepLimitToast();
        return;
    }
    const auto [code, name] = keyStep(keyIndex);
    MacroStepEditing::appendKeyEvent(items, code, name, milliseconds, pressed);
    reloadSteps();
}

// Clamps first, so -1 gives 0 and 5 gives 2, and the cast to the enum stays within its three
// values. Mode 1 puts the opened macro's gap back into the field and the settings, and mode 2 does
// so for the gap and the count, replacing what was typed. Mode 0 leaves both settings as they are.
void MacroCreateView::setLoopMode(int mode)
{
    countTb->hide();
    loopMode = std::clamp(mode, 0, 2);
    loop.doCountType = MacroExecuteEnum(loopMode);
    showLoopModeOnSelector(loopMode);
    if (loopMode >= 1) {
        gapTimeView->setValueText(mmodel.timeGap);
        loop.timeGap = mmodel.timeGap;
    }
    if (loopMode == 2) {
        countTimeView->setValueText(mmodel.countForloop);
        loop.countForloop = mmodel.countForloop;
    }
    placeLoopFields(loopMode);
}

// An empty step list is not saved and the editor stays open.
void MacroCreateView::saveMacro()
{
    if (items.isEmpty())
        return;
    MacroDataModel m;
    m.name = mmodel.name;
    m.macroKeyCode = mmodel.macroKeyCode;
    m.pavlinDatas = items;
    m.timeGap = loop.timeGap;
    m.countForloop = loop.countForloop;
    m.doCountType = loop.doCountType;
    auto &store = MacroDataManager::shared();
    // addMacro() does not look for an existing name, so the check comes first. An existing macro
    // keeps its stored key codes in addition to the ones given here.
    if (store.containsMacro(m, deviceType))
        store.updateMergingKeyCodes(m, deviceType);
    else
        store.addMacro(m, deviceType);
    // Zero entries do not count as a binding: codes {0, 0} close the editor at once, while {0, 4}
    // start a write. This looks at the opened macro's codes, not at the merged ones in the store.
    if (std::any_of(m.macroKeyCode.begin(), m.macroKeyCode.end(), [](quint8 c) { return c != 0; }))
        writeMacroToKeyboard(m);
    else
        backClicked();
}

void MacroCreateView::writeMacroToKeyboard(const MacroDataModel &model)
{
    // Keeps the conversion to quint8 from wrapping, where 256 would turn into key 0.
    if (boundKeyCode < 0 || boundKeyCode > 255)
        return;
    const auto offset = macroFlashOffset(quint8(boundKeyCode), macroMappings);
    if (!offset) {
        showMessage(L(QStringLiteral("键盘的宏存储位置已满，请先删除一个宏")));
        return;
    }
    // Without a keyboard nothing is sent; the macro is already stored.
    if (!m_transport || !m_transport->isConnected() || m_writer)
        return;
    // m_writer stays set until the writer is deleted, and the check above uses it to keep a second
    // write from starting meanwhile. The editor is the parent, so the writer does not outlive it.
    m_writer = new PavlinMacroDataUpdate(m_transport, model, loop, quint8(boundKeyCode), this);
    // Copies for the callback, so the signal names the key and offset this write began with even
    // if boundKeyCode changes before it ends.
    const int key = boundKeyCode;
    const quint32 at = *offset;
    m_writer->write(at, [this, key, at](bool ok, const QString &error) {
        if (ok)
            emit macroWritten(key, at);
        finishWrite(ok, error, at);
    });
}

// Runs inside the writer's own callback, so the writer is released with deleteLater() rather than
// deleted at once. After a failure the editor stays open with its steps, and saving can be tried
// again.
void MacroCreateView::finishWrite(bool ok, const QString &error, quint32)
{
    if (m_writer)
        m_writer->deleteLater();
    if (!ok) {
        showMessage(L(QStringLiteral("宏写入键盘失败")) + QStringLiteral(": ") + error);
        return;
    }
    // The editor may be destroyed before the scheduled close runs; the guarded pointer is then
    // null and nothing happens.
    QPointer<MacroCreateView> self(this);
    Scheduler::instance()->schedule(500, [self] {
        if (self)
            self->backClicked();
    }, this);
}

// Ends recording for the host and the keyboard before closing. The widget is only hidden, and
// startRecording() can show it again.
void MacroCreateView::backClicked()
{
    emit keyStatusChanged(false);
    setKeyReporting(false);
    hide();
    emit closed();
}

void MacroCreateView::configureCell(MacroCollectionCell *cell, int index)
{
    cell->configureKeyStep(items.at(index));
    // With one delay for all steps switched on, single delays can't be edited.
    cell->upLb->setEnabled(!uniqueTimeBtn->isSelect());
    QPointer<MacroCreateView> self(this);
    // The handler writes the edited delay back as the step's name, which is where a delay keeps
    // its milliseconds. The index is tested because the list may have become shorter since the
    // cell was set up.
    cell->changeHandler = [self, index](const QString &text) {
        if (self && index < self->items.size())
            self->items[index].name = text;
    };
}

// With timer 0 a name of one character gets a 40 by 40 square, and a longer one its text width
// plus 25. Other steps take the same sum but at least 40: a text 10 wide gives 40, and one 30 wide
// gives 55.
QSize MacroCreateView::stepSize(int index) const
{
    const PavlinMacroKeyModel &s = items.at(index);
    if (s.timer == 0)
        return {s.name.size() == 1 ? 40 : textWidth(s.name) + 25, 40};
    return {std::max(textWidth(s.name) + 25, 40), 40};
}

void MacroCreateView::onItemSelected(int index)
{
    MacroEditorBase::onItemSelected(index);
    if (index < collectionView->cells().size())
        collectionView->cells().at(index)->setBorder(2, Qt::white);
}

void MacroCreateView::onItemDeselected(int index)
{
    if (index < collectionView->cells().size()) {
        // Only the look is redone, through configureKeyStep() rather than configureCell(), so the
        // cell keeps its changeHandler.
        MacroCollectionCell *cell = collectionView->cells().at(index);
        // Restores the tile's own look.
        if (index < items.size())
            cell->configureKeyStep(items.at(index));
    }
    MacroEditorBase::onItemDeselected(index);
}
