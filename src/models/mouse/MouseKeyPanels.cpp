// The button and macro tabs of the mouse's function page: the mouse picture
// with its labelled keys (MouseKeyPicturePanel), the button tab's pickers
// and the macro tab's list, reads and row menu.

#include "models/mouse/MousePanels.h"

#include "models/mouse/MouseButtonRules.h"
#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseKeyViews.h"
#include "models/mouse/MouseMacroTransfer.h"

#include "device/KData.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/KScrollBars.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KImageView.h"
#include "kit/LineViews.h"
#include "kit/PopTableView.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The key panels' content is drawn to measure; it scrolls below this.
constexpr int kKeyContentWidth = 1000;
// A least height, not a fixed one: placeContent() takes the view's height when that is larger, and
// adds room again when the hand button would end below it.
constexpr int kKeyContentHeight = 500;

const QString kKeyPanelButton = QStringLiteral(
    "QPushButton { color: white; background: #2A2E36; border: 1px solid #4A505C; border-radius: 12px; padding: 2px 10px; font-size: 15px; }"
    "QPushButton:checked { color: black; background: #80D5FF; }"
    "QPushButton:focus { border: 1px solid #80D5FF; }");

// Gives the look and the focus frame only. The button has no text yet; the panels set it in
// refreshUI(), so that a change of language needs one call.
QPushButton *keyPanelButton(QWidget *parent, bool checkable = false)
{
    auto *b = new QPushButton(parent);
    b->setCheckable(checkable);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(kKeyPanelButton);
    return b;
}

// Makes an empty picker. Its entries carry the value to act on as item data, because their text is
// translated and cannot serve as a key.
QComboBox *keyPanelPicker(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setStyleSheet(QStringLiteral("QComboBox { color: white; background: #2B2B2B; border: 1px solid #4A505C; "
                                    "border-radius: 4px; padding: 4px 8px; font-size: 14px; }"
                                    "QComboBox:focus { border: 1px solid #80D5FF; }"
                                    "QComboBox QAbstractItemView { color: white; background: #2B2B2B; "
                                    "selection-background-color: #296785; }"));
    c->setMaxVisibleItems(10);
    // The list it opens scrolls past ten entries.
    KScrollBars::style(c->view());
    return c;
}

// Returns the first macro of that name, or a default-made model when there is none. A caller that
// has to tell the two apart asks mouseMacroStored() as well, as readNext() does.
MacroDataModel storedMouseMacro(const QString &name)
{
    for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::Mouse))
        if (m.name == name)
            return m;
    return {};
}

bool mouseMacroStored(const QString &name)
{
    for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::Mouse))
        if (m.name == name)
            return true;
    return false;
}

} // namespace

// Keeps the store's order. The rename dialog gets this list, and renameRow() looks a new name up
// in it before it changes anything.
QStringList storedMouseMacroNames()
{
    QStringList names;
    for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::Mouse))
        names << m.name;
    return names;
}

// Turns a macro read from the mouse into the form the store keeps. The button it was read from
// becomes its only binding; a further button that holds the same macro is added later by
// readNext().
MacroDataModel mouseMacroFromRead(const MacroData &read, int position)
{
    MacroDataModel m;
    m.name = read.name;
    m.macroKeyCode = {quint8(position)};
    m.isOpen = false;
    m.pavlinDatas = MacroConfigurationManager::keyUnits(read.units);
    m.timeGap = QString::number(read.header.period);
    m.countForloop = QString::number(read.header.repeatCount);
    const quint16 n = read.header.repeatCount;
    // The count picks the mode: 0 gives single, 1 and 65535 give repeatNub, and any other number,
    // say 5, gives multi. The number itself stays in countForloop as text, so nothing of it is
    // lost in the mapping.
    m.doCountType = n == 0 ? MacroExecuteEnum::single
                           : (n == 1 || n == 65535 ? MacroExecuteEnum::repeatNub : MacroExecuteEnum::multi);
    return m;
}

// --- MouseKeyPicturePanel ---------------------------------------------------

MouseKeyPicturePanel::MouseKeyPicturePanel(MouseManager *mouse, bool macroMode, QWidget *parent)
    : MousePanel(mouse, parent), m_macroMode(macroMode)
{
    m_scroll = KScrollBars::makeArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // placeContent() alone decides the content's size. With a resizable widget the scroll area
    // would stretch the content itself and override those measures.
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));
    content = new QWidget;
    content->setObjectName(QStringLiteral("mouseKeyContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#mouseKeyContent { background: black; }"));
    content->resize(kKeyContentWidth, kKeyContentHeight);
    m_scroll->setWidget(content);
    keyImg = new KImageView(pictureFor(m_mouse->deviceType), content);
    keyImg->setAccessibleName(L(QStringLiteral("鼠标")));
    handBtn = keyPanelButton(content, true);
    // The signal is clicked, not toggled: setLeftHandedShown() also checks this button to show
    // what the mouse reported, and that must not be sent back to the mouse as a new choice.
    connect(handBtn, &QPushButton::clicked, this, [this](bool on) {
        // The cast is made at the time of the click, when the subclass is complete. The button tab
        // has its own way to switch the hand, with a fallback for a refused write; the macro tab
        // is handled right here.
        if (auto *b = qobject_cast<MouseButtonPanel *>(this))
            b->setLeftHanded(on);
        else if (m_macroMode) {
            // The macro tab switches the hand on the mouse and reads again.
            setLeftHandedShown(on);
            if (!talksToMouse()) {
                currentMouseSlotConfig().handMode = on ? HandMode::leftHand : HandMode::rightHand;
                return;
            }
            // The answer can arrive after the panel has been destroyed, so the callbacks hold a
            // guarded pointer and test it before they use the panel.
            QPointer<MouseKeyPicturePanel> self(this);
            // Taken or refused, the panel reads the mouse again.
            auto reload = [self] {
                if (self)
                    self->load();
            };
            // The switch was already turned before the mouse answered. The load() that follows
            // either outcome sets it to the hand that is read back.
            m_mouse->setHandMode(on, reportOr<bool>([reload](const bool &) { reload(); }, reload));
        }
    });
    leftView = new QWidget(content);
    titleLb = new QLabel(leftView);
    titleLb->setFont(Kit::systemFont(20));
    titleLb->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    m_errorLb->raise();
    // While this constructor runs, a virtual call does not reach a subclass, so the pickers and
    // the macro list are not placed from here. Both subclasses therefore call layoutLeftPanel()
    // themselves at the end of their constructors.
    placeContent();
}

MouseKeyPicturePanel::~MouseKeyPicturePanel() = default;

// Any type without a case of its own gets the Mirel picture, so a new device type shows that one
// until it is given a case.
QString MouseKeyPicturePanel::pictureFor(int deviceType)
{
    switch (deviceType) {
    case 1: return QStringLiteral("Mouse_Saveth_function");
    case 3: return QStringLiteral("mouse_umbrik_function");
    case 7: return QStringLiteral("mouse_lumen_function");
    default: return QStringLiteral("mouse_mirel_function");
    }
}

// value() gives null for a position outside the list. The state "no button picked" is m_current =
// 10, so key(m_current) is null then, and callers test for it.
MouseBtnView *MouseKeyPicturePanel::key(int position) const { return layoutManager.mouseKeyViews.value(position); }

KMouseLineView *MouseKeyPicturePanel::line(int position) const { return layoutManager.mouseLineViews.value(position); }

// The marks are kept as raw key values, not as positions, so a position has to be converted before
// the lookup. save() converts it the same way before it edits the list.
bool MouseKeyPicturePanel::isMarked(int position) const { return m_marked.contains(mouseKeyRawOfPosition(position)); }

// Picks a key from code by the same path as a press: click() leads to the key's clickHandle, which
// rebuildKeys() connected to keyPicked(). A position without a key, or a key that takes no clicks,
// is ignored.
void MouseKeyPicturePanel::pickKey(int position)
{
    if (MouseBtnView *k = key(position))
        if (k->isInteractionEnabled) {
            // refreshKeyStyles() sets isSelec on every marked key, picked or not. It is cleared
            // here so that click() starts from an unselected key.
            k->isSelec = false;
            k->click();
        }
}

// Places everything from the picture outwards: the content's size first, then the picture, the
// hand button below it, the button list to its left, and last the keys and lines. Later steps read
// the geometry set by earlier ones, so the order matters.
void MouseKeyPicturePanel::placeContent()
{
    // Its own scroll bar's room is kept, so that a content as tall as the
    // view does not grow a horizontal bar as well.
    const QSize view = m_scroll->viewport()->size() - QSize(12, 0);
    // A window narrower than the content draws the button list and its
    // gap narrower, so that the callouts keep to the view.
    const bool narrow = view.width() < kKeyContentWidth;
    // The macro list's rows take 212; the callouts 276 left of the picture
    // and 256 right of it.
    const int leftWidth = narrow ? 212 : 222;
    // The gap runs from the right edge of the button list to the left edge of the picture, and the
    // callouts of the left column are drawn in it.
    const int leftGap = narrow ? 276 : 292;
    // The narrow content is never less than 8 + 212 + 276 + 188 + 256 = 940 wide. A view of 970
    // gets a content of 970 and does not scroll sideways; a view of 900 still gets 940 and scrolls
    // by 40.
    const int width = narrow ? std::max(view.width(), 8 + leftWidth + leftGap + 188 + 256) : view.width();
    content->resize(std::max(narrow ? 0 : kKeyContentWidth, width), std::max(kKeyContentHeight, view.height()));
    const int cx = content->width() / 2;
    // In a wide view the picture's middle is 116 right of the content's middle, 94 being half its
    // width. At a content width of 1000 that is x = 522, which puts the list at 522 − 292 − 222 =
    // 8, the same left margin the narrow layout starts from.
    keyImg->setGeometry(narrow ? 8 + leftWidth + leftGap : cx + 116 - 94, 64, 188, 370);
    handBtn->adjustSize();
    // The picture's last row is 64 + 370 − 1 = 433, so the button starts at 433 + 1 + 42 − 8 = 468
    // and, 30 high, ends at 497. With the margin of 13 the content needs 510, more than its least
    // height of 500, which is why it may grow once more below.
    handBtn->setGeometry(keyImg->geometry().center().x() - std::max(100, handBtn->width()) / 2,
                         keyImg->geometry().bottom() + 1 + 42 - 8, std::max(100, handBtn->width()), 30);
    // Tall enough for the hand button under the picture.
    if (content->height() < handBtn->geometry().bottom() + 13)
        content->resize(content->width(), handBtn->geometry().bottom() + 13);
    // This must come after the content got its final height, as the list reaches from y = 48 down
    // to the content's bottom: a content of 510 gives it 462.
    leftView->setGeometry(keyImg->x() - leftGap - leftWidth, 64 - 16, leftWidth, content->height() - 48);
    titleLb->setGeometry(0, 0, leftWidth, 25);
    layoutLeftPanel();
    // The callout lines start from the middle of the frame given: that of
    // the content, or, moved with the picture, one 116 left of its middle.
    const double shift = keyImg->geometry().center().x() + 1 - 116 - content->width() / 2.0;
    // With a content of 940 the picture's middle is 496 + 94 = 590, so the frame's middle has to
    // be 590 − 116 = 474 and not 470: the shift is 4. In the wide layout the picture already sits
    // 116 right of the middle and no shift is needed.
    layoutManager.place(QRectF(content->rect()).translated(narrow ? shift : 0, 0));
}

void MouseKeyPicturePanel::resizeEvent(QResizeEvent *event)
{
    MousePanel::resizeEvent(event);
    // The scroll area gets its size before placeContent() runs, because that measures the
    // viewport.
    m_scroll->setGeometry(rect());
    placeContent();
}

// Replaces all key views and lines, so a pointer to a key obtained earlier must not be used after
// this call. Labels, marks and the picked position live in the panel and are applied to the new
// views.
void MouseKeyPicturePanel::rebuildKeys()
{
    QPointer<MouseKeyPicturePanel> self(this);
    layoutManager.layoutKeys(content, QRectF(content->rect()), keyImg, m_left ? HandMode::leftHand : HandMode::rightHand,
                             m_contents, m_macroMode, [self](MouseBtnView *key, KMouseLineView *) {
                                 // The handler is stored in the very key it captures and so does
                                 // not outlive it; only the panel needs the guarded pointer.
                                 key->clickHandle = [self, key] {
                                     if (self)
                                         self->keyPicked(key);
                                 };
                             });
    // The last widget lowered ends up undermost. Lowering the lines first and the picture after
    // them gives the order picture, lines, keys from bottom to top; the other way round the
    // picture would cover the line ends.
    for (KMouseLineView *l : layoutManager.mouseLineViews)
        l->lower();
    keyImg->lower();
    refreshKeyStyles();
}

// Changes only what is shown, and writes neither to the mouse nor to the profile; the callers do
// that. This lets the answer of a read use it without starting a write.
void MouseKeyPicturePanel::setLeftHandedShown(bool left)
{
    // Has to be worked out before m_left is overwritten, or a change of hand would go unnoticed
    // and the keys would stay in the old hand's places. Without a change the existing keys are
    // kept.
    const bool rebuild = left != m_left || layoutManager.mouseKeyViews.isEmpty();
    m_left = left;
    handBtn->setChecked(left);
    if (rebuild)
        rebuildKeys();
}

// Takes over a button table and derives labels and marks from it. `fromMouse` tells a table the
// mouse reported or accepted from one that comes from the edited profile or is merely shown again.
void MouseKeyPicturePanel::showTable(const QList<MouseFunctionKeyModel> &table, bool fromMouse)
{
    m_table = table;
    const MouseKeyLabels labels = mouseKeyLabels(table);
    m_contents = labels.labels;
    m_marked = labels.marked;
    // The macro entries are replaced by a table from the mouse only. Showing a profile, or the
    // same table in another language, leaves them as they are.
    if (fromMouse)
        m_macros = labels.macros;
    // The labels are set before this, since rebuildKeys() titles the new keys from m_contents.
    if (layoutManager.mouseKeyViews.isEmpty())
        rebuildKeys();
    for (int p = 0; p < layoutManager.mouseKeyViews.size(); ++p) {
        MouseBtnView *k = layoutManager.mouseKeyViews[p];
        k->applyTitle(m_contents.value(p));
        // The width follows the title, so both are set together. A position the labels do not
        // cover gets an empty title and with it a width of 0.
        k->updateWidth(mouseKeyWidthFor(m_contents.value(p)));
    }
    refreshKeyStyles();
}

// The labels are translated text, so after a change of language they are made again from the table
// last shown. Passing false keeps the macro panel from reading every macro off the mouse again.
// Before any table has come, the labels the constructor set stay.
void MouseKeyPicturePanel::relabelKeys()
{
    if (!m_table.isEmpty())
        showTable(m_table, false);
}

void MouseKeyPicturePanel::refreshKeyStyles()
{
    // Every customised button stays marked; the picked one has its frame.
    for (int p = 0; p < layoutManager.mouseKeyViews.size(); ++p) {
        MouseBtnView *k = layoutManager.mouseKeyViews[p];
        // With nothing picked m_current is 10, which no key position equals, so the frame
        // disappears from all keys and the marks alone remain.
        const bool picked = p == m_current;
        k->isCurrentSelec = picked;
        k->isSelec = isMarked(p) || picked;
        k->setSelected(k->isSelec);
        k->refreshAppearance();
        if (KMouseLineView *l = line(p)) {
            // The leader line follows its key, lit for a marked key as well as for the picked one.
            l->isHighlighted = k->isSelec;
            l->update();
        }
    }
}

// --- MouseButtonPanel -------------------------------------------------------

MouseButtonPanel::MouseButtonPanel(MouseManager *mouse, QWidget *parent) : MouseKeyPicturePanel(mouse, false, parent)
{
    setObjectName(QStringLiteral("MouseButtonPanel"));
    categoryPicker = keyPanelPicker(leftView);
    functionPicker = keyPanelPicker(leftView);
    sureBtn = keyPanelButton(leftView);
    cancleBtn = keyPanelButton(leftView);
    // A choice by the user is what sends this signal. The m_filling test keeps the panel's own
    // refilling of the pickers from being taken for such a choice.
    connect(categoryPicker, &QComboBox::activated, this, [this](int i) {
        if (!m_filling && i >= 0)
            pickCategory(categoryPicker->itemData(i).toULongLong());
    });
    connect(functionPicker, &QComboBox::activated, this, [this](int i) {
        if (!m_filling && i >= 0)
            pickFunction(functionPicker->itemData(i).toUInt());
    });
    connect(sureBtn, &QPushButton::clicked, this, [this] { save(); });
    connect(cancleBtn, &QPushButton::clicked, this, [this] { cancelSelection(); });
    setTabOrder(categoryPicker, functionPicker);
    setTabOrder(functionPicker, sureBtn);
    setTabOrder(sureBtn, cancleBtn);
    // The factory table supplies labels, so the picture has titled keys before the first load()
    // has been answered.
    m_contents = mouseKeyLabels(MouseSlotConfig::makeDefault().functionKey).labels;
    rebuildKeys();
    refreshUI();
    updatePickerVisibility();
    layoutLeftPanel();
}

void MouseButtonPanel::layoutLeftPanel()
{
    // A layout can be asked for before the constructor has made the pickers; there is nothing to
    // place then.
    if (!categoryPicker)
        return;
    const int w = leftView->width();
    categoryPicker->setGeometry(0, 35, w, 40);
    functionPicker->setGeometry(0, 85, w, 40);
    sureBtn->setGeometry(0, 145, w / 2 - 10, 25);
    // The second button takes what is left of the width, so an odd width loses no pixel. At 222
    // both are 101 wide with a gap of 20 between them.
    cancleBtn->setGeometry(w / 2 + 10, 145, w - w / 2 - 10, 25);
}

void MouseButtonPanel::refreshUI()
{
    m_filling = true;
    // The chosen category is remembered by its value, since its text may be in another language
    // once the list has been filled again. If nothing was chosen, findData() gives −1 and the
    // placeholder shows.
    const QVariant was = categoryPicker->currentData();
    categoryPicker->clear();
    for (const MouseKeyCategory &c : mouseKeyCategories())
        categoryPicker->addItem(L(QString::fromUtf8(c.title)), QVariant::fromValue<qulonglong>(c.value));
    categoryPicker->setPlaceholderText(L(QStringLiteral("请选择")));
    categoryPicker->setCurrentIndex(categoryPicker->findData(was));
    functionPicker->setPlaceholderText(L(QStringLiteral("请选择")));
    m_filling = false;
    categoryPicker->setAccessibleName(L(QStringLiteral("请选择")));
    functionPicker->setAccessibleName(L(QStringLiteral("请选择")));
    sureBtn->setText(L(QStringLiteral("保存")));
    cancleBtn->setText(L(QStringLiteral("取消")));
    handBtn->setText(L(QStringLiteral("左手模式")));
    handBtn->setAccessibleName(handBtn->text());
    // The test for 10 comes before the lookup: that value means no button is picked and must not
    // be used as an index into the key types.
    titleLb->setText(m_current > 9 ? L(QStringLiteral("请选择按键")) : mouseAllKeyTitle(mouseAllKeyTypes()[std::size_t(m_current)]));
    relabelKeys();
}

// The mouse numbers the side buttons with a gap: positions 0 to 4 are their own index, 5 becomes 9
// and 6 becomes 10. The macro panel works out the same numbers inline, so a change here has to be
// made there too.
int MouseButtonPanel::hardwareIndexOf(int position) const { return position < 5 ? position : position + 4; }

void MouseButtonPanel::load()
{
    // Without a mouse to talk to, the tab shows the edited profile, and the table is passed as not
    // coming from the mouse.
    if (!talksToMouse()) {
        const MouseSlotConfig &c = currentMouseSlotConfig();
        setLeftHandedShown(c.handMode == HandMode::leftHand);
        showTable(c.functionKey, false);
        return;
    }
    QPointer<MouseButtonPanel> self(this);
    // The hand and the table are two separate requests, each with its own report of failure, so
    // one can be shown even though the other did not come.
    m_mouse->readHandMode(reportFailure<bool>([self](const bool &left) {
        if (self)
            self->setLeftHandedShown(left);
    }));
    // The table replaces the labels and marks only once it has come.
    m_mouse->readFunctionKeys(reportFailure<QList<MouseFunctionKeyModel>>([self](const QList<MouseFunctionKeyModel> &t) {
        if (self)
            self->showTable(t, true);
    }));
}

void MouseButtonPanel::updatePickerVisibility()
{
    const bool picked = m_current <= 9;
    categoryPicker->setVisible(picked);
    functionPicker->setVisible(picked);
    cancleBtn->setVisible(picked);
    // Each new pick or cancel hides the save button. It comes back through updateSaveButton() once
    // a function is chosen that differs from the key's present title.
    sureBtn->hide();
    if (!picked)
        titleLb->setText(L(QStringLiteral("请选择按键")));
}

// Works backwards from the key's title to the two pickers, since the key view holds no function
// number. The pickers are set under m_filling, so showing the present function does not count as
// choosing one.
void MouseButtonPanel::keyPicked(MouseBtnView *k)
{
    m_current = k->position;
    refreshKeyStyles();
    titleLb->setText(mouseAllKeyTitle(k->type));
    updatePickerVisibility();
    const QString label = k->title();
    m_filling = true;
    if (mouseMacroNumberOf(label) > 0) {
        // A macro: shown as the mouse function it stands on.
        categoryPicker->setCurrentIndex(categoryPicker->findData(QVariant::fromValue<qulonglong>(MouseKeyType::mouseFunctions)));
        fillFunctions(MouseKeyType::mouseFunctions, {});
        // Position 3 shows 前进, 4 shows 后退, and 5 and above show 禁用. For the positions below 3
        // nothing is selected, because fillFunctions() was given no text.
        const char *shown = m_current == 3 ? "前进" : (m_current == 4 ? "后退" : (m_current >= 5 ? "禁用" : nullptr));
        if (shown)
            functionPicker->setCurrentIndex(functionPicker->findText(L(QString::fromUtf8(shown))));
    } else {
        // The first function whose translated title equals the label wins and ends the search. An
        // empty label matches nothing.
        for (const MouseKeyConfig &c : MouseKeyConfig::allCases()) {
            const auto [category, title] = c.displayInfo();
            if (title != label || label.isEmpty())
                continue;
            categoryPicker->setCurrentIndex(categoryPicker->findData(QVariant::fromValue<qulonglong>(category)));
            fillFunctions(category, label);
            functionPicker->setVisible(!mouseKeyCategoryHasNoPicker(category));
            break;
        }
    }
    m_filling = false;
}

// An empty `shown` selects nothing, and so does a text that is not in the category, as findText()
// then gives −1.
void MouseButtonPanel::fillFunctions(quint64 category, const QString &shown)
{
    // The flag is restored, not cleared, because keyPicked() calls this in the middle of its own
    // filling and pickCategory() outside of one. Clearing it here would end the caller's
    // protection too early.
    const bool was = m_filling;
    m_filling = true;
    functionPicker->clear();
    for (const MouseKeyConfig &k : mouseKeyFunctionsOf(category))
        functionPicker->addItem(k.displayInfo().second, uint(k.rawValue()));
    functionPicker->setCurrentIndex(shown.isEmpty() ? -1 : functionPicker->findText(shown));
    m_filling = was;
}

// Prepares a choice without sending it: the category's first function is preselected and its
// number goes to m_change, where save() takes it from.
void MouseButtonPanel::pickCategory(quint64 category)
{
    if (m_current > 9) {
        KeyPanelRules::toast(window(), QStringLiteral("请先选择按键"));
        return;
    }
    m_filling = true;
    categoryPicker->setCurrentIndex(categoryPicker->findData(QVariant::fromValue<qulonglong>(category)));
    m_filling = false;
    const QList<MouseKeyConfig> functions = mouseKeyFunctionsOf(category);
    fillFunctions(category, functions.isEmpty() ? QString() : functions.first().displayInfo().second);
    functionPicker->setVisible(!mouseKeyCategoryHasNoPicker(category));
    // Three cases decide the pending number: category 1024 stands for 255, the default category
    // for the picked position's own factory function, and any other for its first function, or 255
    // when it has none.
    if (category == 1024)
        m_change = 255;
    else if (category == MouseKeyType::defaultKeys)
        m_change = defaultFunctionForPosition(m_current);
    else
        m_change = functions.isEmpty() ? 255 : quint32(functions.first().rawValue());
    updateSaveButton();
}

void MouseButtonPanel::pickFunction(quint32 raw)
{
    if (m_current > 9) {
        KeyPanelRules::toast(window(), QStringLiteral("请先选择按键"));
        return;
    }
    m_filling = true;
    // The lookup uses uint, the type fillFunctions() stored the numbers as; the two should be kept
    // alike.
    functionPicker->setCurrentIndex(functionPicker->findData(uint(raw)));
    m_filling = false;
    m_change = raw;
    updateSaveButton();
}

// Compares texts, not numbers: saving is offered only when the title chosen differs from the one
// on the key. Without a picked key there is nothing to save and the button stays hidden.
void MouseButtonPanel::updateSaveButton()
{
    const MouseBtnView *k = key(m_current);
    const auto cat = mouseKeyCategoryTitled(categoryPicker->currentText());
    // A category without a second picker stands for its function itself, so its own title is what
    // has to be compared with the key's.
    const QString shown = cat && mouseKeyCategoryHasNoPicker(*cat) ? categoryPicker->currentText() : functionPicker->currentText();
    sureBtn->setVisible(k && shown != k->title());
}

void MouseButtonPanel::save()
{
    // Position 0, the primary button, cannot be reassigned, and 10, nothing picked, falls out here
    // as well. That leaves 1 to 6.
    if (m_current <= 0 || m_current > 6)
        return;
    const int position = m_current;
    const auto cat = mouseKeyCategoryTitled(categoryPicker->currentText());
    const int raw = mouseKeyRawOfPosition(position);
    if (cat && *cat == 1024)
        m_change = 255;
    if (cat && *cat == MouseKeyType::defaultKeys) {
        // Worked out again here because restoreDefault() sets the picker and comes straight to
        // save(), without pickCategory() having prepared m_change.
        m_change = defaultFunctionForPosition(position);
        m_marked.removeAll(raw);
    } else if (!m_marked.contains(raw)) {
        m_marked << raw;
    }
    assign(position, m_change);
    sureBtn->hide();
}

void MouseButtonPanel::assign(int position, quint32 raw)
{
    if (position <= 0 || position > 6)
        return;
    // The table and the mouse go by hardware index, so position 5 is looked up and written as 9.
    const quint8 hw = quint8(hardwareIndexOf(position));
    // Works on a copy. If the write is refused, m_table and the labels still show what the mouse
    // holds.
    QList<MouseFunctionKeyModel> table = m_table;
    bool found = false;
    for (MouseFunctionKeyModel &k : table)
        if (k.hardwareIndex == hw) {
            k = {false, hw, raw};
            found = true;
        }
    // A table that has no entry for the button gets one, so that the new function is shown in any
    // case.
    if (!found)
        table.append({false, hw, raw});
    if (talksToMouse()) {
        QPointer<MouseButtonPanel> self(this);
        // The label follows once the mouse has taken the function.
        m_mouse->configureKey(hw, raw, reportKeyWrite([self, table] { self->showTable(table, true); }));
        return;
    }
    for (MouseFunctionKeyModel &k : currentMouseSlotConfig().functionKey)
        if (k.hardwareIndex == hw)
            k = {false, hw, raw};
    showTable(table, false);
}

// Runs through save() so that the default is marked, written and shown like any other choice.
// save() reads the category from the picker, which is why it is set first; the button stays picked
// afterwards.
void MouseButtonPanel::restoreDefault(int position)
{
    if (position <= 0 || position > 6)
        return;
    m_current = position;
    m_filling = true;
    categoryPicker->setCurrentIndex(categoryPicker->findData(QVariant::fromValue<qulonglong>(MouseKeyType::defaultKeys)));
    m_filling = false;
    save();
}

// Position 10 is the value for "nothing picked". It has to be set first, as both calls below read
// it.
void MouseButtonPanel::cancelSelection()
{
    m_current = 10;
    updatePickerVisibility();
    refreshKeyStyles();
}

void MouseButtonPanel::setLeftHanded(bool left)
{
    // The switch turns at once and does not wait for the answer; a refusal turns it back below.
    setLeftHandedShown(left);
    if (!talksToMouse()) {
        currentMouseSlotConfig().handMode = left ? HandMode::leftHand : HandMode::rightHand;
        showTable(currentMouseSlotConfig().functionKey, false);
        return;
    }
    QPointer<MouseButtonPanel> self(this);
    // The function table is read again after a change of hand, since the labels on show were read
    // under the other hand.
    const auto taken = [self](const bool &) {
        if (!self)
            return;
        self->m_mouse->readFunctionKeys(
            self->reportFailure<QList<MouseFunctionKeyModel>>([self](const QList<MouseFunctionKeyModel> &t) {
                if (self)
                    self->showTable(t, true);
            }));
    };
    const auto refused = reportOr<bool>(taken, [self, left] {
        // Refused: the switch shows the hand the mouse keeps.
        if (self)
            self->setLeftHandedShown(!left);
    });
    // There are three outcomes: taken, the table is read again; refused, the switch goes back;
    // unknown, nothing can be concluded about the hand, so the error is reported and everything is
    // loaded anew.
    m_mouse->setHandMode(left, [self, refused](const MouseManager::Result<bool> &r) {
        // Neither the write nor the read after it answered: what the mouse
        // holds is read again (the switch shows it once it is known).
        if (!r && r.error() == MouseManager::unknownText() && self) {
            emit self->failed(r.error());
            self->load();
            return;
        }
        refused(r);
    });
}

// --- MouseMacroPanel --------------------------------------------------------

MouseMacroPanel::MouseMacroPanel(MouseManager *mouse, QWidget *parent)
    : MouseKeyPicturePanel(mouse, true, parent),
      m_reader(new MouseMacroReadManager(m_mouse, this)),
      m_writer(&MouseMacroWriter::of(m_mouse))
{
    setObjectName(QStringLiteral("MouseMacroPanel"));
    createBtn = keyPanelButton(leftView);
    createBtn->setStyleSheet(kKeyPanelButton + QStringLiteral("QPushButton { border-radius: 20px; font-size: 16px; }"));
    // The handler's first argument tells a new macro (true) from editing one (false, see
    // editRow()); the row means nothing for a new one.
    connect(createBtn, &QPushButton::clicked, this, [this] {
        if (handlerClickMacro)
            handlerClickMacro(true, 0);
    });
    macroTb = new MacroTableView(leftView);
    macroTb->type = MacroDeviceType::Mouse;
    // The list asks this for its rows, so whether a row counts as bound follows the picked button
    // and is not stored in the list.
    macroTb->isMacroBound = [](const MacroDataModel &m) { return isBoundToPicked(m); };
    QPointer<MouseMacroPanel> self(this);
    macroTb->clickHandle = [self](bool edit, int row, QPointF, float offset) {
        if (!self)
            return;
        if (edit)
            self->editRow(row);
        else
            self->showRowMenu(row, offset);
    };
    // The menu belongs to the content, not to the list's own view: it opens to the right of the
    // list and would be cut off at that view's edge.
    popTb = new PopTableView(content);
    popTb->hide();
    popTb->clickHandle = [self](int item) {
        if (!self)
            return;
        // The row was stored on the menu when it was opened. It is read before the menu closes,
        // and the menu closes before the action starts, so a dialog does not open while the
        // application's events are still being filtered for the menu.
        const int row = self->popTb->property("row").toInt();
        self->closeMenu();
        self->chooseMenuItem(row, item);
    };
    // The timer fires once per start, and each answered read starts it again. That spaces the
    // reads out, one at a time.
    m_readTimer.setSingleShot(true);
    m_readTimer.setCallback([this] { readNext(); });
    m_contents = mouseKeyLabels(MouseSlotConfig::makeDefault().functionKey).labels;
    rebuildKeys();
    refreshUI();
    layoutLeftPanel();
}

// The panel can go while its menu is open, and it would then still be filtering the events of the
// whole application.
MouseMacroPanel::~MouseMacroPanel() { qApp->removeEventFilter(this); }

void MouseMacroPanel::layoutLeftPanel()
{
    if (!createBtn)
        return;
    const int w = leftView->width();
    createBtn->setGeometry(0, 37, w, 40);
    // The list is kept between 100 and 350 high. With a left view of 462, 380 would be left below
    // the button, so the list gets 350.
    macroTb->setGeometry(0, 82, w, std::min(350, std::max(100, leftView->height() - 82)));
}

void MouseMacroPanel::refreshUI()
{
    titleLb->setText(m_current > 9 ? L(QStringLiteral("请选择按键")) : mouseAllKeyTitle(mouseAllKeyTypes()[std::size_t(m_current)]));
    createBtn->setText(L(QStringLiteral("新建宏")));
    createBtn->setAccessibleName(createBtn->text());
    handBtn->setText(L(QStringLiteral("左手模式")));
    handBtn->setAccessibleName(handBtn->text());
    macroTb->setAccessibleName(L(QStringLiteral("宏")));
    relabelKeys();
}

// Collects only the labels that carry a macro number. They are sorted as text, so their order is
// not that of the buttons.
QStringList MouseMacroPanel::labels() const
{
    QStringList out;
    for (const QString &l : m_contents)
        if (mouseMacroNumberOf(l) > 0)
            out << l;
    out.sort();
    return out;
}

QList<MacroDataModel> MouseMacroPanel::rows() const { return macroTb->macroDatas(); }

void MouseMacroPanel::reloadList() { macroTb->reloadMacros(MacroDeviceType::Mouse); }

void MouseMacroPanel::load()
{
    // The key code is shared outside this panel and decides which rows count as bound, so it is
    // reset together with the pick: 0 there and 10 here both mean that no button is picked.
    KData::shared().keyCode = 0;
    m_current = 10;
    titleLb->setText(L(QStringLiteral("请选择按键")));
    reloadList();
    QPointer<MouseMacroPanel> self(this);
    // The hand mode is read at every load, also for a stored profile.
    m_mouse->readHandMode(reportFailure<bool>([self](const bool &left) {
        if (self)
            self->setLeftHandedShown(left);
    }));
    if (!talksToMouse()) {
        showTable(currentMouseSlotConfig().functionKey, false);
        return;
    }
    resync();
}

// Reads the button table and, through showTable(), then every macro on it. It is used after writes
// too, so that the panel shows what the mouse really holds.
void MouseMacroPanel::resync()
{
    // Emptied at once, so that until the new table arrives keyPicked() cannot look up a button
    // through an entry that may no longer be true.
    m_macros.clear();
    QPointer<MouseMacroPanel> self(this);
    const auto shown = reportFailure<QList<MouseFunctionKeyModel>>([self](const QList<MouseFunctionKeyModel> &t) {
        if (self)
            self->showTable(t, true);
    });
    m_mouse->readFunctionKeys([self, shown](const MouseManager::Result<QList<MouseFunctionKeyModel>> &r) {
        // Not read, the buttons' macros are not known: nothing is written
        // to them (nor put back) until they are.
        if (!r && self)
            self->setUnread(true);
        shown(r);
    });
}

// A table from the mouse starts a new round of macro reads; any other table only refreshes the
// list. This is what lets relabelKeys() pass through here without any traffic.
void MouseMacroPanel::showTable(const QList<MouseFunctionKeyModel> &table, bool fromMouse)
{
    MouseKeyPicturePanel::showTable(table, fromMouse);
    if (!fromMouse) {
        reloadList();
        return;
    }
    // This table and the macros read after it are the record of what each button holds. writeFor()
    // draws on it to tell the writer what to put back when a write fails.
    m_heldTable = table;
    m_heldMacros.clear();
    setUnread(false);
    // The bindings are rebuilt from what the mouse holds: cleared only now
    // that its table has come, then filled by the reads.
    MacroDataManager::shared().clearMouseKeyBindings();
    // Answers of an earlier round may still be on their way. Each read remembers the number it
    // started under, and a result with an older number is dropped; stopping the timer below ends a
    // step that was only waiting.
    ++m_readGeneration;
    m_readIndex = 0;
    m_readTimer.stop();
    readNext();
}

// One step of the round: m_readIndex is the next macro entry to read, and −1 means that no round
// is running.
void MouseMacroPanel::readNext()
{
    if (m_readIndex < 0)
        return;
    // Reached after the last macro, or at once if there are none, so macrosRead is sent for an
    // empty round as well.
    if (m_readIndex >= m_macros.size()) {
        m_readIndex = -1;
        reloadList();
        emit macrosRead();
        return;
    }
    const std::optional<int> position = mouseButtonOfHardwareIndex(m_macros[m_readIndex].hardwareIndex);
    const int index = position.value_or(0);
    const quint64 generation = m_readGeneration;
    QPointer<MouseMacroPanel> self(this);
    m_reader->readMacro(quint8(index), [self, index, generation](const MouseMacroReadManager::Result &r) {
        if (!self || generation != self->m_readGeneration)
            return;
        debugLog() << QStringLiteral("执行 = %1").arg(index);
        if (r)
            self->m_heldMacros.insert(index, mouseMacroFromRead(*r, index));
        if (!r) {
            // A macro the panel could not put back if a write failed.
            self->setUnread(true);
            debugLog() << QStringLiteral("读取失败: ") + L(r.error().description);
        } else if (!r->name.isEmpty()) {
            // Suppose buttons 3 and 4 both hold a macro "A" that is not in the store. The read of
            // 3 adds it with the binding {3}; the read of 4 finds it and extends that to {3, 4}.
            // This works because the bindings were cleared when the table came.
            MacroDataModel stored = storedMouseMacro(r->name);
            if (!mouseMacroStored(r->name)) {
                MacroDataManager::shared().addMacro(mouseMacroFromRead(*r, index), MacroDeviceType::Mouse);
            } else if (!stored.macroKeyCode.contains(quint8(index))) {
                stored.macroKeyCode << quint8(index);
                MacroDataManager::shared().updateMacro(stored, MacroDeviceType::Mouse);
            }
        }
        // Moves on after a failed read too, so one unreadable macro does not keep the others from
        // being read.
        ++self->m_readIndex;
        self->m_readTimer.start(readGapMs);
    });
}

// The shared key code normally equals the picked position. m_current follows the key on the
// picture, while the key code says whose macros the list shows as bound.
void MouseMacroPanel::keyPicked(MouseBtnView *k)
{
    m_current = k->position;
    refreshKeyStyles();
    KData::shared().keyCode = m_current;
    titleLb->setText(mouseAllKeyTitle(k->type));
    // A macro key stands for the button its macro entry names.
    const int n = mouseMacroNumberOf(k->title());
    // The numbers in the labels start at 1 and the entries at 0, so number 2 means m_macros[1].
    // The upper bound matters while the entries have been cleared for a new read and the labels
    // are still the old ones.
    if (n > 0 && n <= m_macros.size())
        if (const auto pos = mouseButtonOfHardwareIndex(m_macros[n - 1].hardwareIndex))
            KData::shared().keyCode = *pos;
    reloadList();
}

void MouseMacroPanel::cancelPick()
{
    m_current = 10;
    KData::shared().keyCode = 0;
    titleLb->setText(L(QStringLiteral("请选择按键")));
    refreshKeyStyles();
    reloadList();
}

void MouseMacroPanel::editRow(int row)
{
    // Remembered for rewriteEdited(), which sends the macro in this row to its buttons again.
    selectRow = row;
    if (handlerClickMacro)
        handlerClickMacro(false, row);
}

void MouseMacroPanel::showRowMenu(int row, double offsetY)
{
    const QList<MacroDataModel> list = rows();
    // The row comes from the list's handler, and the rows may have changed since; an index that no
    // longer exists opens no menu.
    if (row < 0 || row >= list.size())
        return;
    const bool bound = isBoundToPicked(list[row]);
    // The order of these entries is the meaning of the numbers in chooseMenuItem(): 0 enables or
    // removes, 1 renames, 2 copies, 3 deletes. A new entry has to be added in both places.
    popTb->datas = {{L(bound ? QStringLiteral("移除") : QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
                    {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
                    {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
                    {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}};
    popTb->setProperty("row", row);
    const QPoint listTop = macroTb->mapTo(content, QPoint(0, 0));
    // The menu starts 5 right of the list, level with its row: the row's place in the full list
    // less the offset the table passed in. The position is converted to the content's coordinates
    // first, since the menu is its child.
    popTb->setGeometry(listTop.x() + macroTb->width() + 5, listTop.y() + menuRowHeight * row - int(offsetY), 120, 120);
    popTb->show();
    popTb->raise();
    popTb->reloadData();
    // Watching the whole application is the way to notice a press that lands on some other widget.
    // Installing the same filter again does not make it run twice, so reopening the menu is no
    // problem.
    qApp->installEventFilter(this);
}

void MouseMacroPanel::closeMenu()
{
    qApp->removeEventFilter(this);
    popTb->hide();
}

bool MouseMacroPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A press or a wheel turn outside the menu, or Esc, closes it; the
    // event goes on as usual.
    const PopMenuEvent outcome = popMenuEventOutcome(popTb, event);
    // Both closing outcomes hide the menu; only closeAndConsume also keeps the event from the
    // widget it was meant for.
    if (outcome != PopMenuEvent::keep)
        closeMenu();
    if (outcome == PopMenuEvent::closeAndConsume)
        return true;
    return MousePanel::eventFilter(watched, event);
}

void MouseMacroPanel::chooseMenuItem(int row, int item)
{
    switch (item) {
    case 0: enableOrRemove(row); break;
    case 1: {
        const QList<MacroDataModel> list = rows();
        if (row < 0 || row >= list.size())
            return;
        auto *d = new CreateNewConfigView(this);
        d->setType(CreateConfigType::reNameMacro);
        d->str = list[row].name;
        d->inputTf->setText(d->str);
        d->names = storedMouseMacroNames();
        d->setGeometry(rect());
        CreateNewConfigView::cancelOnEscape(d);
        QPointer<MouseMacroPanel> self(this);
        // The dialog stays open while reads may change the list, so the macro is remembered by
        // name and its row looked up again when the dialog answers. If it is gone by then, nothing
        // happens.
        const QString oldName = list[row].name;
        d->resultHandle = [self, d, oldName](const QString &name, CreateConfigType type) {
            // The dialog is released before anything is tested, so it goes after a cancel too, or
            // when the panel no longer exists.
            d->deleteLater();
            if (!self || type != CreateConfigType::reNameMacro)
                return;
            for (int i = 0; i < self->rows().size(); ++i)
                if (self->rows()[i].name == oldName) {
                    self->renameRow(i, name);
                    return;
                }
        };
        d->show();
        d->raise();
        break;
    }
    case 2: copyRow(row); break;
    case 3: {
        QPointer<MouseMacroPanel> self(this);
        KeyPanelRules::askDelete(window(), [self, row](bool confirmed) {
            if (self && confirmed)
                self->deleteRow(row);
        });
        break;
    }
    default: break;
    }
}

void MouseMacroPanel::toast(const QString &key) { KeyPanelRules::toast(window(), key); }

QString MouseMacroPanel::macroNotWrittenText() { return MouseMacroWriter::notHeldText(); }

// Writes one macro to several buttons and passes along what each of them held, so that the writer
// can restore it. `after` is called for success and failure alike, and with a null panel if the
// panel has gone meanwhile.
void MouseMacroPanel::writeFor(const MacroDataModel &m, const QList<quint8> &positions, int gapMs, After after,
                               bool allOrNothing)
{
    QPointer<MouseMacroPanel> self(this);
    QList<int> at;
    QMap<int, MouseMacroWriter::Before> before;
    for (quint8 p : positions) {
        at << int(p);
        const quint8 hw = quint8(p < 5 ? p : p + 4);
        for (const MouseFunctionKeyModel &e : std::as_const(m_heldTable)) {
            if (e.hardwareIndex != hw)
                continue;
            // A button with a plain function is described by its function number, one with a macro
            // by the macro's content. If that content was never read, the button gets no entry,
            // since there is nothing to describe.
            if (!e.isMacro)
                before.insert(p, {std::nullopt, e.functionIndex});
            else if (m_heldMacros.contains(p))
                before.insert(p, {m_heldMacros.value(p), 0});
        }
    }
    m_writer->writeHeld(
        m, at, gapMs,
        [self, after, m, at](bool held, const QString &why) {
            if (self && held) {
                // The buttons run the macro now.
                for (int p : at) {
                    // The record is brought up to date at once, so a second write before the next
                    // read would restore this macro and not the one before it.
                    self->m_heldMacros.insert(p, m);
                    const quint8 hw = quint8(p < 5 ? p : p + 4);
                    for (MouseFunctionKeyModel &e : self->m_heldTable)
                        if (e.hardwareIndex == hw)
                            e.isMacro = true;
                }
            }
            // Runs before the failure is reported, so renameRow() has already put the old name
            // back when the message appears.
            if (after)
                after(held, self.data());
            if (held)
                return;
            if (!self)
                return tellMouseWriteFailedLate(why);
            emit self->failed(why);
        },
        before, allOrNothing);
}

// The key's title changes only once the mouse has taken the function. The panel's tables are left
// alone; both callers schedule a resync() that reads them again.
void MouseMacroPanel::giveFunction(int position, quint32 raw)
{
    QPointer<MouseMacroPanel> self(this);
    m_mouse->configureKey(quint8(position < 5 ? position : position + 4), raw,
                          reportKeyWrite([self, position, raw] {
                              if (MouseBtnView *k = self->key(position)) {
                                  const auto f = MouseKeyConfig::fromRaw(raw);
                                  const QString t = f ? f->displayInfo().second : QString();
                                  k->applyTitle(t);
                                  k->updateWidth(mouseKeyWidthFor(t));
                              }
                          }));
}

// With a mouse, the bindings in the store decide, as they were rebuilt from its macros. Otherwise
// the edited profile's entry for the button decides: by macro name, or by the stored binding if
// the entry has no name.
bool MouseMacroPanel::isBoundToPicked(const MacroDataModel &m)
{
    const int picked = KData::shared().keyCode;
    if (talksToMouse())
        return m.macroKeyCode.contains(quint8(picked));
    const quint8 hw = quint8(picked < 5 ? picked : picked + 4);
    for (const MouseFunctionKeyModel &e : currentMouseSlotConfig().functionKey)
        if (e.hardwareIndex == hw && e.isMacro)
            return e.macroName.isEmpty() ? m.macroKeyCode.contains(quint8(picked)) : e.macroName == m.name;
    return false;
}

void MouseMacroPanel::enableOrRemove(int row)
{
    if (m_current > 9) {
        toast(QStringLiteral("请选择按键"));
        return;
    }
    const QList<MacroDataModel> list = rows();
    if (row < 0 || row >= list.size())
        return;
    MacroDataModel m = list[row];
    const quint8 k = quint8(KData::shared().keyCode);
    const int picked = m_current;
    // Comes before the first change of any kind, so a refusal leaves store, profile and mouse as
    // they were.
    if (!readFirst())
        return;
    if (!talksToMouse()) {
        // The edited profile's button runs the macro its entry names, or
        // gets its factory function back; nothing is sent, and the macro
        // store (whose bindings are the mouse's) is left as it is.
        const bool bound = isBoundToPicked(m);
        const quint8 hw = quint8(picked < 5 ? picked : picked + 4);
        for (MouseFunctionKeyModel &e : currentMouseSlotConfig().functionKey)
            if (e.hardwareIndex == hw)
                e = bound ? MouseFunctionKeyModel{false, hw, defaultFunctionForPosition(picked), {}}
                          : MouseFunctionKeyModel{true, hw, 0, m.name};
        showTable(currentMouseSlotConfig().functionKey, false);
        return;
    }
    // The test uses the shared key code, which keyPicked() may have set to the button named by a
    // macro entry, while the write below goes to the picked key itself.
    if (m.macroKeyCode.contains(k)) {
        // Back to the button's factory function; the macro moves to the
        // end of the store.
        giveFunction(picked, defaultFunctionForPosition(picked));
        m.macroKeyCode.removeAll(k);
        MacroDataManager::shared().removeMacro(m, MacroDeviceType::Mouse);
        MacroDataManager::shared().addMacro(m, MacroDeviceType::Mouse);
        // With no key code, no row counts as bound until the repeated pick below restores it.
        KData::shared().keyCode = 0;
    } else {
        writeFor(m, {quint8(picked)});
    }
    reloadList();
    // Once the mouse has had time for the writes, read it all again and,
    // half a second into that, pick the button once more (its macros
    // first in the list).
    QPointer<MouseMacroPanel> self(this);
    Scheduler::instance()->schedule(resyncAfterMs, [self, picked] {
        if (!self)
            return;
        self->resync();
        Scheduler::instance()->schedule(repickAfterMs, [self, picked] {
            // If another key was picked in the meantime, or the pick was cancelled, that choice
            // stands and the old one is not brought back.
            if (!self || self->m_current != picked)
                return;
            if (MouseBtnView *key = self->key(picked)) {
                key->isCurrentSelec = true;
                key->setSelected(true);
                key->refreshAppearance();
            }
            KData::shared().keyCode = picked;
            self->reloadList();
        });
    });
}

void MouseMacroPanel::renameRow(int row, const QString &name)
{
    const QList<MacroDataModel> list = rows();
    if (row < 0 || row >= list.size() || name.isEmpty()) {
        resync();
        return;
    }
    MacroDataModel m = list[row];
    const QString oldName = m.name;
    // A bound macro's rename is written to its buttons.
    if (!m.macroKeyCode.isEmpty() && !readFirst())
        return;
    // The macro's own present name is among these too, so confirming the dialog without a change
    // ends here.
    if (storedMouseMacroNames().contains(name)) {
        toast(QStringLiteral("已经存在"));
        return;
    }
    m.name = name;
    // The macro is found by its old name, since the model already carries the new one. Profiles
    // refer to macros by name and have to follow, or their entries would name a macro that does
    // not exist.
    MacroDataManager::shared().updateMacro(oldName, m, MacroDeviceType::Mouse);
    renameInProfiles(oldName, name);
    reloadList();
    if (m.macroKeyCode.isEmpty() || !talksToMouse())
        return;
    // Each bound button gets the macro under its new name, 0.8 s apart;
    // the mouse is read again half a second after the last write has gone
    // out (a long macro through the receiver takes longer than the gap),
    // so the read finds the new name on every button.
    const After putBack = [oldName, name](bool held, MouseMacroPanel *panel) {
        // A rename a button did not take is put back (told once), also
        // when the panel has gone: the list, the profiles and every button
        // keep the old name.
        if (!held && mouseMacroStored(name) && !mouseMacroStored(oldName)) {
            // Reached only if the new name is still in the store and the old one is still free, so
            // a rename or a new macro made while the writes were running is not overwritten.
            MacroDataModel back = storedMouseMacro(name);
            back.name = oldName;
            MacroDataManager::shared().updateMacro(name, back, MacroDeviceType::Mouse);
            // The static form is used because the panel may no longer exist here to report a
            // failed save.
            renameInStoredProfiles(name, oldName);
            if (panel)
                panel->reloadList();
        }
        if (!panel)
            return;
        QPointer<MouseMacroPanel> self(panel);
        Scheduler::instance()->schedule(renameResyncAfterMs, [self] {
            if (self)
                self->resync();
        });
    };
    // The last argument makes this all or nothing: one name stands for the macro on every button,
    // so a mix of old and new names must not remain.
    writeFor(m, m.macroKeyCode, renameGapMs, putBack, true);
}

void MouseMacroPanel::renameInProfiles(const QString &oldName, const QString &name)
{
    if (!renameInStoredProfiles(oldName, name))
        emit failed(QStringLiteral("写入配置失败"));
}

// Returns false only if a save was needed and failed. If no stored profile names the macro,
// nothing is written and the result is true.
bool MouseMacroPanel::renameInStoredProfiles(const QString &oldName, const QString &name)
{
    // The stored profiles' entries follow the macro they name.
    auto rename = [&](MouseSlotConfig &c) {
        bool changed = false;
        for (MouseFunctionKeyModel &e : c.functionKey)
            if (e.isMacro && e.macroName == oldName) {
                e.macroName = name;
                changed = true;
            }
        return changed;
    };
    QList<MouseSlotConfig> stored = MouseDataManager::shared().loadConfigs();
    bool any = false;
    // rename(c) stands first on purpose: with the operands swapped, the first change would make
    // the condition true and the remaining profiles would be skipped.
    for (MouseSlotConfig &c : stored)
        any = rename(c) || any;
    const bool saved = !any || MouseDataManager::shared().save(stored);
    // The profile being edited is a separate copy in memory. It is renamed as well but does not
    // count towards the decision to save.
    rename(currentMouseSlotConfig());
    return saved;
}

void MouseMacroPanel::copyRow(int row)
{
    const QList<MacroDataModel> list = rows();
    if (row < 0 || row >= list.size())
        return;
    MacroDataModel copy = list[row];
    copy.name += L(QStringLiteral("副本"));
    // The length is checked with the suffix already added, and a name that just reaches the limit
    // is refused too.
    if (copy.name.size() >= CreateNewConfigView::kDeviceNameUnits) {
        toast(QStringLiteral("文件名过长"));
        return;
    }
    if (mouseMacroStored(copy.name)) {
        toast(QStringLiteral("已经存在"));
        return;
    }
    // The bindings belong to the original: no button runs the copy, so it starts with none and
    // nothing has to be written to the mouse.
    copy.macroKeyCode.clear();
    copy.isOpen = false;
    MacroDataManager::shared().addMacro(copy, MacroDeviceType::Mouse);
    reloadList();
}

void MouseMacroPanel::deleteRow(int row)
{
    const QList<MacroDataModel> list = rows();
    if (row < 0 || row >= list.size())
        return;
    const MacroDataModel m = list[row];
    // Only a macro that is bound leads to a write, so one on no button can be deleted without this
    // check.
    if (!m.macroKeyCode.isEmpty() && !readFirst())
        return;
    MacroDataManager::shared().removeMacro(m, MacroDeviceType::Mouse);
    reloadList();
    // The macro stays on the mouse; the picked button it ran gets its
    // factory function back.
    if (!m.macroKeyCode.isEmpty() && m_current <= 9 && talksToMouse())
        giveFunction(m_current, defaultFunctionForPosition(m_current));
    QPointer<MouseMacroPanel> self(this);
    // The connection is tested again when the delay ends, since it may have changed in the
    // meantime.
    Scheduler::instance()->schedule(deleteResyncAfterMs, [self] {
        if (self && talksToMouse())
            self->resync();
    });
}

// To be called after an edit begun with editRow(): the list is loaded again first, so that the
// remembered row yields the macro as it was saved and not as it was before.
void MouseMacroPanel::rewriteEdited()
{
    reloadList();
    const QList<MacroDataModel> list = rows();
    if (selectRow < 0 || selectRow >= list.size() || !talksToMouse() || !readFirst())
        return;
    // It goes to every button in the macro's bindings, not only to the picked one.
    const MacroDataModel m = list[selectRow];
    // The buttons that did not take the macro are told once, and the
    // mouse is read again to show what they hold.
    writeFor(m, m.macroKeyCode, renameGapMs, [](bool held, MouseMacroPanel *panel) {
        if (!held && panel)
            panel->resync();
    });
}
