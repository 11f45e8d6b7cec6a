/*
 * Edits one mouse macro: its list of steps and how it loops. setMacroModel() loads a macro into
 * mmodel, loop and items; recorded keys are then appended to items, and saveMacro() builds a new
 * model from all three and hands it to the shared store. loop holds the values that will be saved,
 * while mmodel remembers the loop values last typed, so that switching modes can bring them back.
 * Recording is switched through setRecording(), which keeps the flag, the key monitor and the
 * buttons in step.
 */
#include "models/mouse/MouseMacroCreateView.h"

#include "keyboard/KeyCatalogue.h"
#include "kit/KImageButtons.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "macro/CommandKeyMonitor.h"
#include "macro/CountTableView.h"
#include "macro/CustomTextView.h"
#include "macro/MacroCollectionCell.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroStepCollectionView.h"
#include "models/mouse/MouseMacroTransfer.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QLineEdit>

namespace {

bool mouseEditorChinese() { return Localizer::instance()->language() == QLatin1String("zh-Hans"); }

// One past 140, the highest index usageForKeyIndex() knows; it marks a key outside the catalogue.
constexpr int kUnmappedKey = 141;

} // namespace

MouseMacroCreateView::MouseMacroCreateView(QWidget *parent) : MacroEditorBase(parent)
{
    deleteButton = new KRecordImgButton(this);
    deleteButton->setImages(mouseEditorChinese() ? QStringLiteral("Delete_Enter") : QStringLiteral("Deleteen_Enter"),
                            mouseEditorChinese() ? QStringLiteral("Delete_Normal") : QStringLiteral("Deleteen_Normal"));
    deleteButton->textField->setText(L(QStringLiteral("删除")));
    deleteButton->setAccessibleName(L(QStringLiteral("删除")));
    deleteButton->clickHandle = [this] { deleteSelectedStep(); };
    deleteButton->hide();
    deleteButtonWidget = deleteButton;
    recordButton = new KRecordImgButton(this);
    recordButton->clickHandle = [this] { toggleRecording(); };
    applyRecordImages();

    backBtn->clickHandle = [this] { close(); };
    saveButton->clickHandle = [this] { saveMacro(); };
    // A change in a loop field stops a running recording.
    gapTimeView->changeHandler = [this](const QString &t) {
        // Both copies are written: loop for saving, mmodel so that setLoopMode() can restore the
        // value after a change of mode.
        setRecording(false);
        loop.timeGap = t;
        mmodel.timeGap = t;
    };
    countTimeView->changeHandler = [this](const QString &t) {
        setRecording(false);
        loop.countForloop = t;
        mmodel.countForloop = t;
    };
    showLoopModeOnSelector(0);
    countTb->raise();
}

// Defined here, where CommandKeyMonitor is a complete type, as destroying it through m_keyMonitor
// requires.
MouseMacroCreateView::~MouseMacroCreateView() = default;

// Looks in the ranges first, then in the single entries. Between them they cover 0 to 140 with no
// index listed twice; anything else gives 0.
quint8 MouseMacroCreateView::usageForKeyIndex(int i)
{
    struct Range {
        int first, last;
        quint8 usage;
    };
    static const Range ranges[] = {{0, 11, 0x3A}, {12, 23, 0x68}, {24, 49, 0x04}, {50, 59, 0x1E},
                                   {62, 70, 0x59}, {85, 99, 0x2A}, {109, 109, 0xE0}, {117, 126, 0xE8},
                                   {127, 136, 0x80}};
    for (const Range &r : ranges)
        if (i >= r.first && i <= r.last)
            return quint8(r.usage + (i - r.first));
    static const std::pair<int, quint8> single[] = {
        {60, 0x53},  {61, 0x62},  {71, 0x56},  {72, 0x54},  {73, 0x55},  {74, 0x57},  {75, 0x63},  {76, 0x58},
        {77, 0x28},  {78, 0x29},  {79, 0x52},  {80, 0x51},  {81, 0x50},  {82, 0x4F},  {83, 0x4B},  {84, 0x4E},
        {100, 0x49}, {101, 0x4A}, {102, 0x4C}, {103, 0x4D}, {104, 0x46}, {105, 0x48}, {106, 0x47}, {107, 0x39},
        {108, 0x64}, {110, 0xE4}, {111, 0xE1}, {112, 0xE5}, {113, 0xE2}, {114, 0xE6}, {115, 0xE3}, {116, 0xE7},
        {137, 0x65}, {138, 0xF5}, {139, 0xF2}, {140, 0xF3}};
    for (const auto &[index, usage] : single)
        if (index == i)
            return usage;
    return 0;
}

QString MouseMacroCreateView::labelForKeyIndex(int keyIndex)
{
    // Checked before the catalogue is read with at(), which throws on an index out of range.
    const auto key = keyConfigAt(keyIndex);
    if (!key)
        return {};
    const QString label = QString::fromUtf8(keyCatalogue().at(std::size_t(keyIndex)).label);
    // A label may hold several parts joined by "VV", and the last one is shown: "AVVB" gives "B".
    // A label without the separator is returned whole.
    const QStringList parts = label.split(QStringLiteral("VV"));
    return parts.isEmpty() ? QString() : parts.last();
}

void MouseMacroCreateView::layoutRecordButton()
{
    // QRect::right() is one less than the true edge, hence the + 1 before the gap of 18. A delete
    // button at x 100, 138 wide, puts this one at 256. Its geometry must therefore be set first.
    recordButton->setGeometry(deleteButton->geometry().right() + 1 + 18, 97, 138, 46);
}

void MouseMacroCreateView::applyRecordImages()
{
    const bool zh = mouseEditorChinese();
    if (recordStatus)
        recordButton->setImages(zh ? QStringLiteral("Stop_Enter") : QStringLiteral("Stopen_Enter"),
                                zh ? QStringLiteral("Stop_Normal") : QStringLiteral("Stopen_Normal"));
    else
        recordButton->setImages(zh ? QStringLiteral("Record_Enter") : QStringLiteral("Recorden_Enter"),
                                zh ? QStringLiteral("Record_Normal") : QStringLiteral("Recorden_Normal"));
    const QString text = L(recordStatus ? QStringLiteral("停止录制") : QStringLiteral("录制按键"));
    recordButton->textField->setText(text);
    recordButton->setAccessibleName(text);
    // Leaving, clearing and saving from these buttons have to wait until recording stops.
    backBtn->setEnabled(!recordStatus);
    clearButton->setEnabled(!recordStatus);
    saveButton->setEnabled(!recordStatus);
}

void MouseMacroCreateView::setRecording(bool on)
{
    // The loop fields call this at each change, so a call that changes nothing must return before
    // it rebuilds the monitor or the images.
    if (recordStatus == on)
        return;
    // Set before applyRecordImages(), which picks images, text and enabled buttons from it.
    recordStatus = on;
    if (on) {
        // Keys are captured only while recording.
        m_keyMonitor = std::make_unique<CommandKeyMonitor>();
        m_keyMonitor->onKeyStateChanged = [this](std::optional<KeyConfig> key, bool pressed, qint64 duration,
                                                 qint64 interval, quint32) {
            handleKeyEvent(key ? keyIndex(*key) : kUnmappedKey, pressed, duration, interval);
        };
    } else {
        m_keyMonitor.reset();
    }
    applyRecordImages();
}

void MouseMacroCreateView::toggleRecording() { setRecording(!recordStatus); }

void MouseMacroCreateView::setMacroModel(const MacroDataModel &macro)
{
    // Stops first, so that no captured key lands in the macro being loaded.
    setRecording(false);
    mmodel = macro;
    loop.timeGap = macro.timeGap;
    loop.countForloop = macro.countForloop;
    loop.doCountType = macro.doCountType;
    // A count of 0xffff means "repeat".
    if (MacroConfigurationManager::parseUInt16(macro.countForloop) == 0xFFFF)
        loop.doCountType = MacroExecuteEnum::repeatNub;
    titleLb->setText(macro.name);
    titleLb->adjustSize();
    // Centred only after adjustSize(), since the position depends on the new width: 100 in a view
    // of 800 gives x 350.
    titleLb->move((width() - titleLb->width()) / 2, 30);
    uniqueTimeBtn->setIsSelect(false);
    sameTimeView->setValueText(QStringLiteral("30"));
    sameTimeView->setFieldEnabled(false);
    // Reads mmodel and rewrites loop, so it must come after both are filled.
    setLoopMode(int(loop.doCountType));
    items = macro.pavlinDatas;
    selectIndex = MacroStepEditing::kNoSelection;
    deleteButton->hide();
    reloadCollection();
    // Without a parent, show() would open the editor as a window of its own.
    if (parentWidget())
        show();
}

void MouseMacroCreateView::handleKeyEvent(int keyIndex, bool pressed, qint64 holdMs, qint64 intervalMs)
{
    if (!recordStatus || keyIndex == kUnmappedKey)
        return;
    // At the limit the key is dropped and the steps stay as they are.
    if (atStepLimit()) {
        showStepLimitToast();
        return;
    }
    // A press carries the time since the previous event, a release the time the key was held. The
    // value is capped below at the largest int before it is narrowed.
    const qint64 ms = pressed ? intervalMs : holdMs;
    MacroStepEditing::appendKeyEvent(items, usageForKeyIndex(keyIndex), labelForKeyIndex(keyIndex),
                                     int(std::min<qint64>(ms, 0x7FFFFFFF)), pressed);
    reloadSteps();
}

void MouseMacroCreateView::setLoopMode(int mode)
{
    countTb->hide();
    // A mode out of range is pulled to the nearest end, so 5 becomes 2.
    loopMode = std::clamp(mode, 0, 2);
    loop.doCountType = MacroExecuteEnum(loopMode);
    showLoopModeOnSelector(loopMode);
    if (loopMode == 0) {
        // Fixed values go into loop alone. mmodel is left as it was, so a typed count of "5"
        // returns when mode 2 is chosen again.
        loop.timeGap = QStringLiteral("30");
        loop.countForloop = QStringLiteral("0");
    } else if (loopMode == 1) {
        gapTimeView->setValueText(mmodel.timeGap);
        loop.timeGap = mmodel.timeGap;
        loop.countForloop = QStringLiteral("0xffff");
    } else {
        // "0xffff" and "0" belong to the other two modes and are no usable count here, so counting
        // starts from "1".
        if (mmodel.countForloop == QLatin1String("0xffff") || mmodel.countForloop == QLatin1String("0"))
            mmodel.countForloop = QStringLiteral("1");
        gapTimeView->setValueText(mmodel.timeGap);
        countTimeView->setValueText(mmodel.countForloop);
        loop.timeGap = mmodel.timeGap;
        loop.countForloop = mmodel.countForloop;
    }
    placeLoopFields(loopMode);
}

void MouseMacroCreateView::saveMacro()
{
    // With no steps nothing is stored and the editor stays open.
    if (items.isEmpty())
        return;
    MacroDataModel m;
    // Name and key code are carried over from the loaded macro; steps and loop values come from
    // the editing state.
    m.name = mmodel.name;
    m.macroKeyCode = mmodel.macroKeyCode;
    m.pavlinDatas = items;
    m.timeGap = loop.timeGap;
    m.countForloop = loop.countForloop;
    m.doCountType = loop.doCountType;
    auto &store = MacroDataManager::shared();
    if (store.containsMacro(m, MacroDeviceType::Mouse))
        store.updateMacro(m, MacroDeviceType::Mouse); // same place in the list
    else
        store.addMacro(m, MacroDeviceType::Mouse);
    close();
}

void MouseMacroCreateView::close()
{
    // Releases the key monitor before hiding, so a hidden editor captures no keys.
    setRecording(false);
    hide();
    emit closed(1);
}

void MouseMacroCreateView::configureCell(MacroCollectionCell *cell, int index)
{
    cell->configureKeyStep(items.at(index));
    cell->upLb->setEnabled(!uniqueTimeBtn->isSelect());
    // The handler can outlive both the editor and the step it was made for, so it checks that the
    // view still exists and that the index is still within the list.
    QPointer<MouseMacroCreateView> self(this);
    cell->changeHandler = [self, index](const QString &text) {
        if (self && index < self->items.size())
            self->items[index].name = text;
    };
}

QSize MouseMacroCreateView::stepSize(int index) const
{
    const PavlinMacroKeyModel &s = items.at(index);
    // A step with timer 0 is a 40 by 40 square for a one-character name, otherwise the text plus
    // 25: a text 50 wide gives 75.
    if (s.timer == 0)
        return {s.name.size() == 1 ? 40 : textWidth(s.name) + 25, 40};
    // Other steps take the width of their text with no padding, but at least 40.
    return {std::max(textWidth(s.name), 40), 40};
}
