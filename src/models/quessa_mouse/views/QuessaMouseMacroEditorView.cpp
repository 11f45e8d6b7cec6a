/*
 * Edits a working copy of one macro: load() fills it, the handlers change it in place, and it goes
 * back through onSave only when the user finishes. Actions come in by hand from the type rows
 * (clicked or dragged), from a single captured key, or from a running recorder, and each change to
 * the list ends in reloadActions(), which redraws the list and totals. Popup, key capture,
 * recording and dragging are short-lived modes; starting one ends those that would clash with it,
 * and finishing or cancelling ends all four. Positions are computed by hand, so a change to a
 * text's width has to be followed by layoutViews().
 */
#include "models/quessa_mouse/views/QuessaMouseMacroEditorView.h"

#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"
#include "models/quessa_mouse/QuessaMouseMacroInputMonitor.h"
#include "models/quessa_mouse/views/QuessaMouseDPIStageCardView.h"
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMouseMacroDialogs.h"
#include "models/quessa_mouse/views/QuessaMouseMacroFlowView.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"
#include "models/quessa_mouse/views/QuessaMousePopupMenuView.h"

#include "kit/KScrollBars.h"
#include "kit/KSymbolView.h"
#include "macro/CommandKeyMonitor.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

namespace {

constexpr int quessaEditorLimit = QuessaMouseMacroLimits::maxActions;

QPushButton *quessaEditorButton(QWidget *parent, int px, const QString &text, const QString &fill, int radius)
{
    // The caption stays empty here; reloadTexts() and updateRecordButton() set it in the current
    // language.
    return QuessaMousePageLook::button(parent, QString(), px, text, fill, radius);
}

QWidget *quessaEditorDivider(QWidget *parent, const char *color)
{
    auto *d = new QWidget(parent);
    // Makes a plain QWidget draw the background from its style sheet.
    d->setAttribute(Qt::WA_StyledBackground);
    d->setStyleSheet(QStringLiteral("background: %1;").arg(QString::fromLatin1(color)));
    // A default name; the callers replace it with a unique one, by which layoutViews() finds the
    // line again.
    d->setObjectName(QStringLiteral("divider"));
    return d;
}

// The first `n` user-perceived characters of `text`.
QString quessaFirstCharacters(const QString &text, int n)
{
    // Counts graphemes rather than UTF-16 units, so a cut never splits a surrogate pair or parts a
    // letter from its combining mark.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    // With n = 3, "abcd" stops at end = 3 and gives "abc". "ab" runs out of boundaries at count 2,
    // and the text is returned whole.
    while (count < n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    return count < n ? text : text.left(end);
}

QString quessaEditorTemplate(const char *key, const QString &a, const QString &b = {})
{
    // The template is translated before the values go in, so a translation may place the numbers
    // where its language needs them.
    QString t = L(QString::fromUtf8(key));
    t = t.arg(a);
    // Only a null second value is skipped; an empty but non-null one would still replace its
    // marker.
    return b.isNull() ? t : t.arg(b);
}

} // namespace

// --- Tables --------------------------------------------------------------------------------------

const QList<QuessaMouseMacroExecution> &QuessaMouseMacroEditorView::executions()
{
    // The order is shared with executionTitles(): a menu index picks both the title and the mode,
    // so the two lists must be changed together.
    static const QList<QuessaMouseMacroExecution> list{QuessaMouseMacroExecution::toggle, QuessaMouseMacroExecution::hold,
                                                       QuessaMouseMacroExecution::once};
    return list;
}

QStringList QuessaMouseMacroEditorView::executionTitles()
{
    return {L(QStringLiteral("单击启停")), L(QStringLiteral("长按执行")), L(QStringLiteral("单次执行"))};
}

const QList<QuessaMouseMacroEditorView::PopupItem> &QuessaMouseMacroEditorView::mouseMenuItems()
{
    // The popup reports an index into this list, and insertMouseClick() reads the button back from
    // the same index.
    static const QList<PopupItem> items{{"侧键 1", MouseButtonID::forward}, {"侧键 2", MouseButtonID::back},
                                        {"主键", MouseButtonID::left},      {"次键", MouseButtonID::right},
                                        {"中键", MouseButtonID::middle},    {"滚轮上", MouseButtonID::scrollUp},
                                        {"滚轮下", MouseButtonID::scrollDown}};
    return items;
}

QString QuessaMouseMacroEditorView::bindTitle(const QSet<MouseButtonID> &buttons)
{
    QStringList names;
    // Walks the fixed list of side buttons rather than the set, because a QSet has no stable order
    // and the title would otherwise vary.
    for (const auto &side : QuessaMouseMacroDataManager::bindableSideButtons())
        if (buttons.contains(side.button))
            names << L(QString::fromUtf8(side.title));
    // Also reached when the set holds only buttons that are not in the list of side buttons.
    if (names.isEmpty())
        return L(QStringLiteral("请选择绑定按键"));
    return L(QStringLiteral("鼠标 - ")) + names.join(L(QStringLiteral("、")));
}

// --- Building ------------------------------------------------------------------------------------

QuessaMouseMacroEditorView::QuessaMouseMacroEditorView(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262525"), 16, parent)
{
    setObjectName(QStringLiteral("QuessaMouseMacroEditorView"));
    buildLayout();
}

QuessaMouseMacroEditorView::~QuessaMouseMacroEditorView()
{
    // Monitors and filters leave with the editor.
    if (m_escapeWatched && qApp)
        qApp->removeEventFilter(this);
    if (m_recorder)
        m_recorder->stop();
}

QuessaMouseMacroInputMonitor *QuessaMouseMacroEditorView::recorder() const { return m_recorder; }
QuessaMousePopupMenuView *QuessaMouseMacroEditorView::activePopup() const { return m_popup; }
QuessaMouseBindButtonDialog *QuessaMouseMacroEditorView::bindDialog() const { return m_bindDialog; }
QuessaMouseMacroDragGhostView *QuessaMouseMacroEditorView::dragGhost() const { return m_ghost; }

void QuessaMouseMacroEditorView::buildLayout()
{
    // Callbacks stored in std::function members capture this guarded pointer, because nothing
    // disconnects them when the editor goes away. The connect() calls use `this` as context and
    // are dropped by Qt.
    QPointer<QuessaMouseMacroEditorView> self(this);
    headerSlotLabel = makeQuessaMouseLabel(QString(), 15, QStringLiteral("#CCCCCC"), QFont::Medium, this);
    headerNameLabel = makeQuessaMouseLabel(QString(), 15, QStringLiteral("#CCCCCC"), QFont::Medium, this);
    // The name is typed by the user; plain text shows markup characters in it literally.
    headerNameLabel->setTextFormat(Qt::PlainText);
    auto *nameField = new QuessaMouseField(this);
    nameField->setBoxLook(QStringLiteral("#262626"), QStringLiteral("#3799B1"), 6);
    nameField->setTextColor(QStringLiteral("#E6E6E6"));
    QFont nameFont = nameField->font();
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::Medium);
    nameFont.setStyleHint(QFont::AnyStyle);
    nameField->setFont(nameFont);
    headerNameField = nameField;
    headerNameField->hide();
    headerNameField->installEventFilter(this);
    // The signal comes on Return and again when the field loses focus. commitRename() copes with
    // the repeat through its m_renaming check.
    connect(headerNameField, &QLineEdit::editingFinished, this, [this] { commitRename(); });
    headerWrench = new QuessaMouseClickableImageView(this);
    headerWrench->setImageName(QStringLiteral("quessa_macro_pencil"));
    headerWrench->setTint(QStringLiteral("#3799B1"));
    headerWrench->setFocusPolicy(Qt::StrongFocus);
    headerWrench->setClickHandler([self] {
        if (self)
            self->renameIconClicked();
    });
    headerSubtitle = makeQuessaMouseLabel(QString(), 12, QStringLiteral("#898989"), QFont::Normal, this);
    doneButton = quessaEditorButton(this, 13, QStringLiteral("#D2D2D2"), QStringLiteral("#236170"), 8);
    cancelButton = quessaEditorButton(this, 13, QStringLiteral("#D2D2D2"), QStringLiteral("#2A2A2A"), 8);
    connect(doneButton, &QPushButton::clicked, this, [this] { doneTapped(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelTapped(); });
    auto *divider = quessaEditorDivider(this, "#2A2A2A");
    divider->setObjectName(QStringLiteral("headerDivider"));

    const auto box = [this] { return new QuessaMousePanelView(QStringLiteral("#1F1F1F"), QStringLiteral("#1F1F1F"), 12, this); };
    leftPanel = box();
    toolbarPanel = box();
    typePanel = box();
    actionPanel = box();

    bindLabel = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#CCCCCC"), QFont::Normal, leftPanel);
    bindDropdown = new QuessaMouseDropdownButton(QuessaMouseDropdownButton::Style::withValuePill, leftPanel);
    bindDropdown->onTapped = [self](QuessaMouseDropdownButton *) {
        if (self)
            self->showBindDialog();
    };
    executionLabel = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#CCCCCC"), QFont::Normal, leftPanel);
    execHelpIcon = new KSymbolView(QStringLiteral("quessa_macro_help"), QColor(QStringLiteral("#3799B1")), leftPanel);
    executionDropdown = new QuessaMouseDropdownButton(QuessaMouseDropdownButton::Style::withChevron, leftPanel);
    executionDropdown->onTapped = [self](QuessaMouseDropdownButton *) {
        if (self)
            self->showExecutionMenu();
    };
    loopTitle = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#CCCCCC"), QFont::Normal, leftPanel);
    loopRow = new QuessaMouseRowBackground(leftPanel);
    loopField = new QuessaMouseField(loopRow);
    loopField->setText(QStringLiteral("1"));
    connect(loopField, &QLineEdit::editingFinished, this, [this] { loopEdited(); });
    // Lets eventFilter() turn the Up and Down keys into steps.
    loopField->installEventFilter(this);
    loopStepper = new QuessaMouseMiniStepper(loopRow);
    loopStepper->value = 1;
    // The same range of 1 to 255 that setLoop() enforces; keep the two in step.
    loopStepper->minValue = 1;
    loopStepper->maxValue = 255;
    loopStepper->increment = 1;
    loopStepper->onChange = [self] {
        if (self)
            self->loopStepperChanged();
    };
    for (int i = 0; i < 3; ++i)
        quessaEditorDivider(leftPanel, "#242424")->setObjectName(QStringLiteral("leftDivider%1").arg(i + 1));

    recordButton = quessaEditorButton(toolbarPanel, 13, QStringLiteral("#E6E6E6"), QStringLiteral("#383838"), 9);
    connect(recordButton, &QPushButton::clicked, this, [this] { recordTapped(); });
    totalLabel = makeQuessaMouseLabel(QString(), 12, QStringLiteral("#9C9C9C"), QFont::Normal, toolbarPanel);
    durationLabel = makeQuessaMouseLabel(QString(), 12, QStringLiteral("#9C9C9C"), QFont::Normal, toolbarPanel);
    clearButton = quessaEditorButton(toolbarPanel, 12, QStringLiteral("#DDDDDD"), QStringLiteral("#383838"), 8);
    connect(clearButton, &QPushButton::clicked, this, [this] { clearTapped(); });

    typeTitle = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#CCCCCC"), QFont::Normal, typePanel);
    // The order of creation matters: showMouseMenu() indexes typeRows by the value of Kind::mouse,
    // and the tab order expects three rows.
    for (Kind kind : {Kind::keyboard, Kind::mouse, Kind::delay}) {
        auto *row = new QuessaMouseMacroTypeRowView(kind, typePanel);
        // A click appends at the end of the list and anchors any menu to the row; only a drag
        // supplies a position.
        row->onClick = [self](Kind k) {
            if (self)
                self->addAction(k, std::nullopt, std::nullopt, true);
        };
        row->onDragBegan = [self](Kind k, QPoint p) {
            if (self)
                self->beginDrag(k, p);
        };
        row->onDragMoved = [self](Kind, QPoint p) {
            if (self)
                self->updateDrag(p);
        };
        row->onDragEnded = [self](Kind k, QPoint p) {
            if (self)
                self->endDrag(k, p);
        };
        typeRows << row;
    }

    actionScroll = KScrollBars::makeArea(actionPanel);
    actionScroll->setFrameShape(QFrame::NoFrame);
    actionScroll->setWidgetResizable(true);
    actionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    actionScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because setWidget() on the next line takes ownership of it.
    actionDoc = new QuessaMouseMacroDocView;
    actionScroll->setWidget(actionDoc);
    actionDoc->onDelete = [self](int index) {
        if (self)
            self->deleteActionGroup(index);
    };
    emptyHintBox = new QWidget(actionPanel);
    emptyHintBox->setObjectName(QStringLiteral("emptyHintBox"));
    emptyHintBox->setAttribute(Qt::WA_StyledBackground);
    // The hint lies over the action list and must not take its clicks or wheel events.
    emptyHintBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyHintBox->setStyleSheet(QStringLiteral("#emptyHintBox { background: #262626; border-radius: 6px; }"));
    emptyHint = makeQuessaMouseLabel(QString(), 12, QStringLiteral("#8C8C8C"), QFont::Normal, emptyHintBox);
    emptyHint->setAlignment(Qt::AlignCenter);

    setTabOrder(headerWrench, cancelButton);
    setTabOrder(cancelButton, doneButton);
    setTabOrder(doneButton, bindDropdown);
    setTabOrder(bindDropdown, executionDropdown);
    setTabOrder(executionDropdown, loopField);
    setTabOrder(loopField, recordButton);
    setTabOrder(recordButton, clearButton);
    setTabOrder(clearButton, typeRows[0]);
    setTabOrder(typeRows[0], typeRows[1]);
    setTabOrder(typeRows[1], typeRows[2]);
    // Comes last because it writes to nearly every widget created above and then lays them out.
    reloadTexts();
}

void QuessaMouseMacroEditorView::resizeEvent(QResizeEvent *event)
{
    QuessaMousePanelView::resizeEvent(event);
    layoutViews();
}

void QuessaMouseMacroEditorView::layoutViews()
{
    // Recomputes every position from the current size and text widths. It keeps no state of its
    // own, so it can be called as often as needed.
    const int w = width(), h = height();
    const int slotW = headerSlotLabel->sizeHint().width();
    headerSlotLabel->setGeometry(24, 16, slotW, 22);
    const int nameW = headerNameLabel->sizeHint().width();
    // The name takes its natural width up to the space left before the buttons. With w = 1000 and
    // slotW = 40 the cap is 1000 - 24 - 40 - 220 = 716; it never falls below 40.
    headerNameLabel->setGeometry(24 + slotW, 16, std::min(nameW, std::max(40, w - 24 - slotW - 220)), 22);
    // While renaming, the field keeps the width beginRename() gave it and the icon follows its
    // right edge. isHidden() is used because isVisible() is also false when only a parent is
    // hidden.
    if (!headerNameField->isHidden()) {
        headerNameField->setGeometry(24 + slotW, 15, headerNameField->width(), 24);
        // QRect::right() is x + width - 1, hence the added 1 before the gap of 6.
        headerWrench->setGeometry(headerNameField->geometry().right() + 1 + 6, 18, 18, 18);
    } else {
        headerWrench->setGeometry(headerNameLabel->geometry().right() + 1 + 6, 18, 18, 18);
    }
    headerSubtitle->setGeometry(24, 16 + 22 + 4, std::max(0, w - 24 - 200), 16);
    doneButton->setGeometry(w - 22 - 72, 14, 72, 32);
    cancelButton->setGeometry(w - 22 - 72 - 12 - 72, 14, 72, 32);
    // Comes to 74, so the panels start at 74 + 1 + 12 = 87.
    const int dividerY = 16 + 22 + 4 + 16 + 16;
    findChild<QWidget *>(QStringLiteral("headerDivider"))->setGeometry(0, dividerY, w, 1);
    const int top = dividerY + 1 + 12;
    // Columns are separated by 16: this one ends at 316, the next runs from 332 to 532, and the
    // actions start at 548. The max(0, ...) terms keep sizes from going negative in a small
    // window.
    leftPanel->setGeometry(16, top, 300, std::max(0, h - 16 - top));
    toolbarPanel->setGeometry(332, top, std::max(0, w - 16 - 332), 44);
    const int typeTop = top + 44 + 12;
    typePanel->setGeometry(332, typeTop, 200, std::max(0, h - 16 - typeTop));
    actionPanel->setGeometry(548, typeTop, std::max(0, w - 16 - 548), std::max(0, h - 16 - typeTop));

    // The settings.
    const int pw = leftPanel->width();
    bindLabel->setGeometry(16, 16, pw - 32, 18);
    bindDropdown->setGeometry(16, 16 + 18 + 10, pw - 32, 32);
    // A running y from here on: the first divider is at 89, and the execution title follows at 89
    // + 25 = 114.
    int y = 16 + 18 + 10 + 32 + 13;
    leftPanel->findChild<QWidget *>(QStringLiteral("leftDivider1"))->setGeometry(0, y, pw, 1);
    y += 1 + 24;
    const int execW = executionLabel->sizeHint().width();
    executionLabel->setGeometry(16, y, execW, 18);
    execHelpIcon->setGeometry(16 + execW + 6, y + 1, 15, 15);
    y += 18 + 10;
    executionDropdown->setGeometry(16, y, pw - 32, 32);
    y += 32 + 13;
    leftPanel->findChild<QWidget *>(QStringLiteral("leftDivider2"))->setGeometry(0, y, pw, 1);
    y += 1 + 24;
    loopTitle->setGeometry(16, y, pw - 32, 18);
    y += 18 + 10;
    loopRow->setGeometry(16, y, 90, 28);
    // Inside the 90 px row the field takes 71, a gap of 2 follows, and the stepper covers 73 to
    // 87.
    loopField->setGeometry(0, 0, 90 - 3 - 14 - 2, 28);
    loopStepper->setGeometry(90 - 3 - 14, 2, 14, 28 - 4);
    y += 28 + 13;
    leftPanel->findChild<QWidget *>(QStringLiteral("leftDivider3"))->setGeometry(0, y, pw, 1);
    // The last divider closes off the loop section, so it comes and goes with the loop row.
    leftPanel->findChild<QWidget *>(QStringLiteral("leftDivider3"))->setVisible(!loopRow->isHidden());

    // The toolbar.
    recordButton->setGeometry(10, 6, 116, 32);
    // Measured on each pass, since the text grows with the count and the duration label starts 24
    // after it.
    const int totalW = totalLabel->sizeHint().width();
    totalLabel->setGeometry(146, 0, totalW, 44);
    durationLabel->setGeometry(146 + totalW + 24, 0, durationLabel->sizeHint().width(), 44);
    clearButton->setGeometry(toolbarPanel->width() - 10 - 56, 8, 56, 28);

    // The add rows and the actions.
    typeTitle->setGeometry(16, 16, 168, 18);
    // Three rows of 44 with gaps of 12 start at y 46, 102 and 158.
    int rowTop = 16 + 18;
    for (QuessaMouseMacroTypeRowView *row : typeRows) {
        rowTop += 12;
        row->setGeometry(12, rowTop, 200 - 24, 44);
        row->retitle();
        rowTop += 44;
    }
    actionScroll->setGeometry(actionPanel->rect());
    emptyHintBox->setGeometry(8, 8, std::max(0, actionPanel->width() - 16), 36);
    emptyHint->setGeometry(12, 0, std::max(0, emptyHintBox->width() - 24), 36);
}

// --- Loading and texts ---------------------------------------------------------------------------

void QuessaMouseMacroEditorView::load(const QuessaMouseMacro &m)
{
    // Replaces the working copy; edits to the previous macro that were not saved are lost.
    macro = m;
    // Closes without committing, so a name typed for the previous macro is not applied to this
    // one.
    closeNameEditor();
    updateHeader();
    headerSubtitle->setText(L(QStringLiteral("支持绑定多个不同按键")));
    updateBindTitle();
    executionDropdown->titles = executionTitles();
    // An execution mode outside the list gives index -1, which max() turns into the first entry.
    // Only the display falls back; macro.execution keeps its value.
    executionDropdown->select(std::max(0, int(executions().indexOf(macro.execution))));
    loopField->setText(QString::number(macro.loopCount));
    loopStepper->value = macro.loopCount;
    updateLoopVisibility();
    reloadActions();
    // Loading does not stop a recorder, so the button and rows are set from what it is really
    // doing.
    const bool recording = m_recorder && m_recorder->isRunning();
    updateRecordButton(recording);
    setTypeRowsEnabled(!recording);
}

void QuessaMouseMacroEditorView::reloadTexts()
{
    headerSubtitle->setText(L(QStringLiteral("支持绑定多个不同按键")));
    bindLabel->setText(L(QStringLiteral("绑定宏")));
    executionLabel->setText(L(QStringLiteral("执行方式")));
    execHelpIcon->setToolTip(L(QStringLiteral("单击启停：按一下开始执行，再按一下停止；长按执行：按住时执行，松开即停；单次执行：按一下执行设定的循环次数")));
    // The icon both opens and finishes a rename, so its tooltip follows the current state.
    headerWrench->setToolTip(L(m_renaming ? QStringLiteral("完成重命名") : QStringLiteral("重命名")));
    headerWrench->setAccessibleName(headerWrench->toolTip());
    typeTitle->setText(L(QStringLiteral("类型")));
    loopTitle->setText(L(QStringLiteral("循环次数")));
    loopField->setAccessibleName(loopTitle->text());
    emptyHint->setText(isLoadingContent ? L(QStringLiteral("读取中…")) : L(QStringLiteral("点击 开始录制 / 手动添加 宏")));
    clearButton->setText(L(QStringLiteral("清空")));
    cancelButton->setText(L(QStringLiteral("取消")));
    doneButton->setText(L(QStringLiteral("完成")));
    for (QuessaMouseMacroTypeRowView *row : typeRows)
        row->retitle();
    updateBindTitle();
    // Selecting the same index again makes the dropdown take its caption from the new titles.
    const int selected = executionDropdown->selectedIndex;
    executionDropdown->titles = executionTitles();
    executionDropdown->select(selected);
    updateHeader();
    refreshTotals();
    const bool recording = m_recorder && m_recorder->isRunning();
    updateRecordButton(recording);
    setTypeRowsEnabled(!recording);
    // Texts of another language have other widths, and several positions depend on them.
    layoutViews();
}

void QuessaMouseMacroEditorView::updateHeader()
{
    headerSlotLabel->setText(QStringLiteral("M%1 - ").arg(macro.slot));
    // The placeholder is only shown; macro.name stays empty and is saved that way.
    headerNameLabel->setText(macro.name.isEmpty() ? L(QStringLiteral("默认名称")) : macro.name);
    layoutViews();
}

void QuessaMouseMacroEditorView::updateBindTitle()
{
    // The dropdown gets a single entry that serves as its caption; a tap opens the bind dialog
    // instead of a list.
    bindDropdown->titles = {bindTitle(macro.boundButtons)};
    bindDropdown->select(0);
}

void QuessaMouseMacroEditorView::updateLoopVisibility()
{
    // A loop count reaches the mouse only with a macro run once.
    const bool shown = macro.execution == QuessaMouseMacroExecution::once;
    // Hiding the row leaves macro.loopCount alone, so the number is back when the mode is switched
    // to once again.
    loopTitle->setVisible(shown);
    loopRow->setVisible(shown);
    layoutViews();
}

void QuessaMouseMacroEditorView::refreshTotals()
{
    totalLabel->setText(quessaEditorTemplate("总动作: %1 / %2", QString::number(macro.actions.size()),
                                             QString::number(quessaEditorLimit)));
    // Only delays count towards the duration. Key down, delay 50, key up, delay 30 gives 80 ms.
    int duration = 0;
    for (const QuessaMouseMacroAction &a : macro.actions)
        if (a.type == QuessaMouseMacroActionType::delay)
            duration += a.param;
    durationLabel->setText(quessaEditorTemplate("当前宏时长: %1 ms", QString::number(duration)));
    // A pending capture shows its own row in the list, so the hint steps aside even though there
    // are no actions yet.
    emptyHintBox->setVisible((macro.actions.isEmpty() && !m_captureIndex) || isLoadingContent);
    layoutViews();
}

void QuessaMouseMacroEditorView::reloadActions()
{
    // The capture index goes along so that the list can show where the awaited key will land.
    actionDoc->reload(macro.actions, m_captureIndex);
    refreshTotals();
    if (m_captureIndex) {
        // The items need their new positions before one of them can be scrolled to.
        actionDoc->layoutNow();
        const auto indices = actionDoc->itemActionIndex();
        // The item without an action index stands for the pending capture; the list scrolls to the
        // first such item.
        for (int i = 0; i < indices.size(); ++i)
            if (!indices.at(i)) {
                actionDoc->scrollToItem(i);
                break;
            }
    }
}

void QuessaMouseMacroEditorView::updateRecordButton(bool isRecording)
{
    const QString title = L(isRecording ? QStringLiteral("结束录制") : QStringLiteral("开始录制"));
    recordButton->setText(QStringLiteral("● ") + title);
    recordButton->setToolTip(title);
    recordButton->setAccessibleName(title);
    // This replaces the button's whole style sheet, so the focus rule has to be repeated here.
    recordButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 9px; font-size: 13px; }"
                                               "QPushButton:focus { border: 1px solid #E6E6E6; }")
                                    .arg(isRecording ? QStringLiteral("#FFFFFF") : QStringLiteral("#E6E6E6"),
                                         isRecording ? QStringLiteral("#843533") : QStringLiteral("#383838")));
}

void QuessaMouseMacroEditorView::setTypeRowsEnabled(bool enabled)
{
    // Called with false while recording, so manual additions do not mix with recorded ones.
    for (QuessaMouseMacroTypeRowView *row : typeRows)
        row->setEnabledForAdd(enabled);
}

// --- Renaming ------------------------------------------------------------------------------------

void QuessaMouseMacroEditorView::renameIconClicked()
{
    if (!m_renaming)
        beginRename();
    else
        commitRename();
}

void QuessaMouseMacroEditorView::beginRename()
{
    const qint64 now = Scheduler::instance()->now();
    // Clicking the icon during a rename first takes focus from the field, which commits and closes
    // it; the click itself would then open it again. A close at 1000 makes a click at 1100 do
    // nothing, while one at 1300 opens the field.
    if (m_renaming || now - m_lastRenameEnd <= 250)
        return;
    m_renaming = true;
    headerNameField->setText(macro.name);
    QFont f = headerNameField->font();
    f.setPixelSize(15);
    // Text width plus 28, held between 120 and 320: a 50 px name gets 120, a 200 px name 228.
    const int width = std::clamp(int(std::ceil(QFontMetricsF(f).horizontalAdvance(macro.name))) + 28, 120, 320);
    headerNameField->resize(width, 24);
    // Shown before layoutViews(), which positions the field only when it is not hidden.
    headerNameField->show();
    headerNameLabel->hide();
    headerWrench->setImageName(QStringLiteral("quessa_macro_check"));
    headerWrench->setToolTip(L(QStringLiteral("完成重命名")));
    layoutViews();
    headerNameField->setFocus();
    headerNameField->selectAll();
}

void QuessaMouseMacroEditorView::commitRename()
{
    if (!m_renaming)
        return;
    // The text is read before the field closes, then trimmed; a name of spaces only becomes empty.
    const QString text = headerNameField->text().trimmed();
    closeNameEditor();
    applyName(text);
}

void QuessaMouseMacroEditorView::closeNameEditor()
{
    if (!m_renaming)
        return;
    // Cleared before hide(): hiding a focused field makes it report editingFinished, and
    // commitRename() must then find no rename in progress. Without this order a dropped name would
    // be applied after all.
    m_renaming = false;
    headerNameField->hide();
    headerNameLabel->show();
    // Starts the short period in which beginRename() refuses to open again.
    m_lastRenameEnd = Scheduler::instance()->now();
    headerWrench->setImageName(QStringLiteral("quessa_macro_pencil"));
    headerWrench->setToolTip(L(QStringLiteral("重命名")));
    layoutViews();
}

void QuessaMouseMacroEditorView::applyName(const QString &text)
{
    const QString name = quessaFirstCharacters(text, QuessaMouseMacroLimits::nameCharacters);
    // onRename runs at once and only for a real change. It does not wait for the user to finish
    // the editor, and cancelling later does not call it again with the old name.
    if (name != macro.name) {
        macro.name = name;
        updateHeader();
        if (onRename)
            onRename(name);
    } else {
        updateHeader();
    }
}

// --- Binding and execution -----------------------------------------------------------------------

void QuessaMouseMacroEditorView::showBindDialog()
{
    // The popup and a key capture end here, but a running recorder goes on; shouldIgnoreEvent()
    // keeps input on the dialog's card out of the recording.
    dismissPopup();
    if (m_capturing)
        cancelKeyCapture();
    // Created without a parent because present() sets it. The dialog works on its own copy of the
    // bindings, and the macro changes only on confirmation.
    auto *dialog = new QuessaMouseBindButtonDialog(macro.boundButtons);
    QPointer<QuessaMouseMacroEditorView> self(this);
    dialog->onCancel = [self] {
        if (!self)
            return;
        // The dialog is deleting itself by now, so the pointer is dropped and not used again.
        self->m_bindDialog = nullptr;
        self->installRecorderFilter();
    };
    dialog->onConfirm = [self](const QSet<MouseButtonID> &selection) {
        if (!self)
            return;
        self->macro.boundButtons = selection;
        self->m_bindDialog = nullptr;
        self->installRecorderFilter();
        self->updateBindTitle();
    };
    m_bindDialog = dialog;
    installRecorderFilter();
    // Using the window as host lets the veil cover everything around the editor as well.
    dialog->present(window() && window() != this ? window() : this);
}

void QuessaMouseMacroEditorView::dismissBindDialog()
{
    // Closes the dialog from outside: neither of its callbacks runs, so the bindings stay as they
    // were.
    if (m_bindDialog) {
        m_bindDialog->hide();
        m_bindDialog->deleteLater();
    }
    m_bindDialog = nullptr;
    installRecorderFilter();
}

void QuessaMouseMacroEditorView::showExecutionMenu()
{
    dismissPopup();
    if (m_capturing)
        cancelKeyCapture();
    QList<QuessaMousePopupMenuView::Item> items;
    for (const QString &t : executionTitles())
        items.append({t, std::nullopt, std::nullopt});
    auto *popup = new QuessaMousePopupMenuView(items, executionDropdown->selectedIndex, 0, 170);
    popup->anchorView = executionDropdown;
    QPointer<QuessaMouseMacroEditorView> self(this);
    QPointer<QuessaMousePopupMenuView> weak(popup);
    popup->onSelect = [self](int index) {
        if (self)
            self->executionSelected(index);
    };
    popup->onDismiss = [self, weak] {
        // Clears the pointer only if it still names this popup, so a late dismissal cannot wipe
        // out a newer one.
        if (self && self->m_popup == weak)
            self->m_popup = nullptr;
    };
    m_popup = popup;
    popup->showBelow(this, false, 4);
}

void QuessaMouseMacroEditorView::executionSelected(int index)
{
    // An index outside the list leaves the mode unchanged.
    if (index < 0 || index >= executions().size())
        return;
    executionDropdown->select(index);
    macro.execution = executions().at(index);
    updateLoopVisibility();
}

void QuessaMouseMacroEditorView::setLoop(int value)
{
    // The one place that writes the field, the stepper and the macro together, so they agree. 0
    // becomes 1 and 300 becomes 255.
    const int v = std::clamp(value, 1, 255);
    loopField->setText(QString::number(v));
    loopStepper->value = v;
    macro.loopCount = quint16(v);
}

void QuessaMouseMacroEditorView::loopStepperChanged()
{
    setLoop(int(loopStepper->value));
}

void QuessaMouseMacroEditorView::loopEdited()
{
    QString text = loopField->text().trimmed();
    bool ok = false;
    // Parsed as 64 bits so that a large number such as 3000000000 is still read and then limited
    // to 255. Empty text, or text that is no number, counts as 1.
    qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || text.isEmpty())
        v = 1;
    setLoop(int(std::clamp<qlonglong>(v, 1, 255)));
}

// --- Transient modes -----------------------------------------------------------------------------

void QuessaMouseMacroEditorView::dismissPopup()
{
    if (m_popup) {
        QuessaMousePopupMenuView *p = m_popup;
        // Cleared before dismiss(), so the popup's onDismiss finds nothing left to reset and a
        // nested call returns at once.
        m_popup = nullptr;
        p->dismiss();
    }
}

void QuessaMouseMacroEditorView::cancelKeyCapture()
{
    // With no capture active this returns early and spares the list a rebuild; many handlers call
    // it just in case.
    if (!m_capturing && !m_captureKeys && !m_escapeWatched)
        return;
    m_capturing = false;
    // Destroys the key monitor, so this function must not run from inside the monitor's own
    // callback. captureKeyChanged() queues its commit for that reason.
    m_captureKeys.reset();
    m_captureIndex.reset();
    m_pendingKey.reset();
    if (m_escapeWatched && qApp)
        qApp->removeEventFilter(this);
    m_escapeWatched = false;
    // Rebuilds the list without the placeholder for the awaited key.
    reloadActions();
}

void QuessaMouseMacroEditorView::stopRecording()
{
    if (m_recorder) {
        // Recording stops immediately; the object itself is freed later by the event loop.
        m_recorder->stop();
        m_recorder->deleteLater();
    }
    m_recorder = nullptr;
    updateRecordButton(false);
    setTypeRowsEnabled(true);
}

void QuessaMouseMacroEditorView::endDragFeedback()
{
    if (m_ghost)
        m_ghost->deleteLater();
    m_ghost = nullptr;
    // Forgets what was being dragged, so endDrag() has to copy the kind before calling this.
    m_dragKind.reset();
    actionDoc->caretIndex.reset();
    actionDoc->layoutNow();
    actionPanel->setBorder(QColor(QStringLiteral("#1F1F1F")));
    // Resets all rows, not just the dragged one, so no row keeps a pressed look.
    for (QuessaMouseMacroTypeRowView *row : typeRows) {
        row->isPressed = false;
        row->isDragging = false;
        row->applyStyle();
    }
    unsetCursor();
}

void QuessaMouseMacroEditorView::endTransientModes()
{
    stopRecording();
    cancelKeyCapture();
    endDragFeedback();
    dismissPopup();
}

void QuessaMouseMacroEditorView::hideEvent(QHideEvent *event)
{
    // A hidden editor (its tab or page left) records nothing.
    if (m_recorder && m_recorder->isRunning())
        stopRecording();
    // A capture holds an application-wide event filter, which must not go on taking Escape while
    // the editor is out of sight.
    cancelKeyCapture();
    QuessaMousePanelView::hideEvent(event);
}

void QuessaMouseMacroEditorView::installRecorderFilter()
{
    // Called on every change of the bind dialog, whether or not a recorder exists.
    if (!m_recorder)
        return;
    QPointer<QuessaMouseMacroEditorView> self(this);
    // The test runs per event and reads m_bindDialog at that moment.
    m_recorder->ignoreEvent = [self](const QEvent *e) { return self && self->shouldIgnoreEvent(e); };
}

void QuessaMouseMacroEditorView::cancelTapped()
{
    endTransientModes();
    // The typed name is dropped, unlike in doneTapped(), which commits it.
    if (m_renaming)
        closeNameEditor();
    if (onCancel)
        onCancel();
}

void QuessaMouseMacroEditorView::doneTapped()
{
    endTransientModes();
    // Comes before onSave so that a name still being typed is part of the saved macro.
    if (m_renaming)
        commitRename();
    if (onSave)
        onSave(macro);
}

// --- Adding --------------------------------------------------------------------------------------

void QuessaMouseMacroEditorView::insertActions(QList<QuessaMouseMacroAction> actions, std::optional<int> position)
{
    const int count = int(macro.actions.size());
    // No position means the end. A given one is clamped because the list may have become shorter
    // since it was chosen. Inserting three actions at 2 fills 2, 3 and 4 in order. The size limit
    // is not checked here; callers do that first.
    int at = position ? std::clamp(*position, 0, count) : count;
    for (const QuessaMouseMacroAction &a : actions)
        macro.actions.insert(at++, a);
    reloadActions();
}

void QuessaMouseMacroEditorView::addAction(Kind kind, std::optional<int> position, std::optional<QPoint> point,
                                           bool anchored)
{
    dismissPopup();
    switch (kind) {
    case Kind::keyboard:
        // Nothing is added yet; the entries follow once a key has been pressed and released.
        startKeyCapture(position);
        break;
    case Kind::mouse:
        showMouseMenu(position, point, anchored);
        break;
    case Kind::delay:
        // A delay takes one entry, so it still fits when a key or click, which needs three, does
        // not.
        if (macro.actions.size() < quessaEditorLimit)
            insertActions({{QuessaMouseMacroActionType::delay, 0, QuessaMouseMacroLimits::defaultDelayMs,
                            QString::number(QuessaMouseMacroLimits::defaultDelayMs), QuessaMouseMacroKeyState::down}},
                          position);
        break;
    }
}

void QuessaMouseMacroEditorView::beginDrag(Kind kind, QPoint windowPoint)
{
    dismissPopup();
    if (m_capturing)
        cancelKeyCapture();
    m_dragKind = kind;
    m_ghost = new QuessaMouseMacroDragGhostView(kind, 132, this);
    m_ghost->show();
    m_ghost->raise();
    actionPanel->setBorder(QColor(QStringLiteral("#3799B1")));
    // Places the ghost and computes the insert index right away, so a drop without any movement
    // has a position too.
    updateDrag(windowPoint);
}

void QuessaMouseMacroEditorView::updateDrag(QPoint windowPoint)
{
    // Movement reported after the drag was ended elsewhere, for example by cancelling the editor,
    // is ignored.
    if (!m_ghost)
        return;
    const QPoint here = mapFrom(window(), windowPoint);
    // Keeps the pointer 18 px inside the ghost's top left corner.
    m_ghost->move(here - QPoint(18, 18));
    // Mapping into the list widget itself takes its scroll offset into account.
    m_dragInsertIndex = actionDoc->insertionIndex(actionDoc->mapFrom(window(), windowPoint));
    actionDoc->caretIndex = m_dragInsertIndex;
    actionDoc->layoutNow();
    setCursor(Qt::ClosedHandCursor);
}

void QuessaMouseMacroEditorView::endDrag(Kind, QPoint windowPoint)
{
    // Copied first because endDragFeedback() clears the stored kind.
    const std::optional<Kind> kind = m_dragKind;
    const int index = m_dragInsertIndex;
    const QPoint here = mapFrom(window(), windowPoint);
    if (rect().contains(here)) {
        // Letting go over the type rows counts as giving up the drag, as does a release outside
        // the editor.
        const bool overTypes = typePanel->geometry().contains(here);
        endDragFeedback();
        if (kind && !overTypes)
            addAction(*kind, index, here, false);
    } else {
        endDragFeedback();
    }
}

void QuessaMouseMacroEditorView::startKeyCapture(std::optional<int> position)
{
    const int count = int(macro.actions.size());
    // A key becomes three entries (down, delay, up), so the capture does not start unless three
    // places are free. A second request during a capture is ignored.
    if (m_capturing || count + 3 > quessaEditorLimit)
        return;
    dismissPopup();
    m_capturing = true;
    // Numbers this capture, so a commit queued by an earlier one can be told apart.
    ++m_captureRun;
    m_captureIndex = position ? std::clamp(*position, 0, count) : count;
    m_pendingKey.reset();
    if (qApp && !m_escapeWatched) {
        // Installed on the application, because Escape has to be seen whichever widget has the
        // focus.
        qApp->installEventFilter(this);
        m_escapeWatched = true;
    }
    reloadActions();
    m_captureKeys = std::make_unique<CommandKeyMonitor>();
    QPointer<QuessaMouseMacroEditorView> self(this);
    m_captureKeys->onKeyStateChanged = [self](std::optional<KeyConfig> key, bool pressed, qint64, qint64, quint32) {
        if (self)
            self->captureKeyChanged(key, pressed);
    };
}

bool QuessaMouseMacroEditorView::eventFilter(QObject *watched, QEvent *event)
{
    // Tested before the capture's Escape, so within the name field the key ends the rename first.
    if (watched == headerNameField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        closeNameEditor(); // the typed name is dropped
        return true;
    }
    // The arrow keys in the loop field press the stepper's arrows (which
    // take no focus), counting on from what is typed.
    if (watched == loopField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Stores the typed number through setLoop() first, so that the stepper starts from it;
            // unreadable text becomes 1.
            loopEdited();
            key == Qt::Key_Up ? loopStepper->stepUp() : loopStepper->stepDown();
            return true;
        }
    }
    // During a capture the filter sees the events of all widgets, so everything but the Escape
    // press falls through to the base class.
    if (m_escapeWatched && m_capturing && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_pendingKey.reset();
        cancelKeyCapture();
        return true; // not passed on
    }
    return QuessaMousePanelView::eventFilter(watched, event);
}

void QuessaMouseMacroEditorView::captureKeyChanged(std::optional<KeyConfig> key, bool pressed)
{
    if (!m_capturing || !key)
        return;
    const quint8 usage = quint8(*key);
    const qint64 now = Scheduler::instance()->now();
    if (pressed) {
        // The first key pressed is kept; further presses, repeats included, change neither the key
        // nor its start time.
        if (!m_pendingKey)
            m_pendingKey = PendingKey{usage, quessaMouseKeyName(usage), now};
        return;
    }
    if (!m_pendingKey)
        return;
    // A key pressed at 1000 and released at 1120 was held for 120 ms. The maximum with 0 covers a
    // clock that steps backwards.
    const int hold = int(std::max<qint64>(now - m_pendingKey->pressedAt, 0));
    const PendingKey pending = *m_pendingKey;
    QPointer<QuessaMouseMacroEditorView> self(this);
    // If this capture is cancelled and another started before the queued call runs, the numbers
    // differ and the old key is dropped.
    const quint64 run = m_captureRun;
    // Queued because the commit destroys the key monitor, whose callback is still running at this
    // point.
    QMetaObject::invokeMethod(this, [self, pending, hold, run] {
        if (self && self->m_captureRun == run)
            self->commitCapturedKey(pending.code, pending.name, hold);
    }, Qt::QueuedConnection);
}

void QuessaMouseMacroEditorView::commitCapturedKey(quint8 code, const QString &name, int durationMs)
{
    // The capture may have been cancelled between the release and this queued call.
    if (!m_capturing)
        return;
    // Copied before cancelKeyCapture() resets the index.
    const std::optional<int> position = m_captureIndex;
    m_pendingKey.reset();
    cancelKeyCapture();
    // A hold too short to measure gets the default delay, and a long one is capped before the cast
    // to quint16 below.
    const int d = durationMs < 1 ? QuessaMouseMacroLimits::defaultDelayMs
                                 : std::min(durationMs, QuessaMouseMacroLimits::longestDelayMs);
    if (macro.actions.size() + 3 > quessaEditorLimit)
        return;
    using T = QuessaMouseMacroActionType;
    using S = QuessaMouseMacroKeyState;
    // The hold time becomes the delay between pressing and releasing the key.
    insertActions({{T::keyboard, code, 0, name, S::down}, {T::delay, 0, quint16(d), QString::number(d), S::down},
                   {T::keyboard, code, 0, name, S::up}},
                  position);
}

void QuessaMouseMacroEditorView::showMouseMenu(std::optional<int> position, std::optional<QPoint> point, bool anchored)
{
    dismissPopup();
    if (m_capturing)
        cancelKeyCapture();
    QList<QuessaMousePopupMenuView::Item> items;
    for (const PopupItem &item : mouseMenuItems())
        items.append({L(QString::fromUtf8(item.title)), std::nullopt, std::nullopt});
    auto *popup = new QuessaMousePopupMenuView(items, std::nullopt, 0, 130);
    // The popup hangs on the mouse row even when the request came from a drag.
    popup->anchorView = typeRows.at(int(Kind::mouse));
    QPointer<QuessaMouseMacroEditorView> self(this);
    QPointer<QuessaMousePopupMenuView> weak(popup);
    // The position is kept from the time the menu opened; insertActions() clamps it if the list
    // has changed since.
    popup->onSelect = [self, position](int item) {
        if (self)
            self->insertMouseClick(item, position);
    };
    popup->onDismiss = [self, weak] {
        if (self && self->m_popup == weak)
            self->m_popup = nullptr;
    };
    m_popup = popup;
    // A click on the row opens the menu below it, a drop opens it where the pointer was released.
    if (anchored || !point)
        popup->showBelow(this, false, 4);
    else
        popup->showAt(this, *point, 6);
}

void QuessaMouseMacroEditorView::insertMouseClick(int item, std::optional<int> position)
{
    // Room for the three entries is checked when a button is picked, not when the menu opens.
    if (item < 0 || item >= mouseMenuItems().size() || macro.actions.size() + 3 > quessaEditorLimit)
        return;
    const quint8 code = quint8(mouseMenuItems().at(item).button);
    const QString name = quessaMouseButtonName(code);
    using T = QuessaMouseMacroActionType;
    using S = QuessaMouseMacroKeyState;
    // A click picked from the menu has no measured length, so the default delay separates press
    // and release.
    const quint16 d = QuessaMouseMacroLimits::defaultDelayMs;
    insertActions({{T::mouse, code, 0, name, S::down}, {T::delay, 0, d, QString::number(d), S::down},
                   {T::mouse, code, 0, name, S::up}},
                  position);
}

// --- Recording -----------------------------------------------------------------------------------

void QuessaMouseMacroEditorView::recordTapped()
{
    if (m_recorder && m_recorder->isRunning())
        stopRecording();
    else
        startRecording();
}

void QuessaMouseMacroEditorView::startRecording()
{
    dismissPopup();
    if (m_capturing)
        cancelKeyCapture();
    // A recorder that stopped on its own may still be here; it is replaced rather than started
    // again.
    if (m_recorder)
        m_recorder->deleteLater();
    m_recorder = new QuessaMouseMacroInputMonitor(this);
    QPointer<QuessaMouseMacroEditorView> self(this);
    m_recorder->onEvent = [self](const QuessaMouseMacroAction &a, int delay) {
        if (self)
            self->recordedEvent(a, delay);
    };
    m_recorder->start();
    installRecorderFilter();
    // Asks the recorder instead of assuming success, so the button stays in its idle look if
    // recording did not start.
    updateRecordButton(m_recorder->isRunning());
    setTypeRowsEnabled(!m_recorder->isRunning());
}

void QuessaMouseMacroEditorView::recordedEvent(const QuessaMouseMacroAction &action, int delayMs)
{
    // An event needs a second place when a pause comes before it. With one place free, an event
    // after 30 ms is dropped whole, so no delay is left without its action; one after 0 ms still
    // fits.
    const int need = delayMs >= 1 ? 2 : 1;
    if (quessaEditorLimit - macro.actions.size() < need)
        return;
    if (delayMs >= 1) {
        const int p = std::min(delayMs, QuessaMouseMacroLimits::longestDelayMs);
        macro.actions.append({QuessaMouseMacroActionType::delay, 0, quint16(p), QString::number(p),
                              QuessaMouseMacroKeyState::down});
    }
    macro.actions.append(action);
    // A recorded macro does not begin with a pause. The first event after 400 ms gives delay 400
    // and key down, of which only key down stays. A leading delay added by hand is removed the
    // same way.
    if (!macro.actions.isEmpty() && macro.actions.first().type == QuessaMouseMacroActionType::delay)
        macro.actions.removeFirst();
    reloadActions();
    // The new last item needs its position before the list can scroll to it.
    actionDoc->layoutNow();
    actionDoc->scrollToItem(int(actionDoc->itemViews().size()) - 1);
}

bool QuessaMouseMacroEditorView::shouldIgnoreEvent(const QEvent *event) const
{
    if (!window())
        return false;
    // Only wheel turns and button presses or releases have a place to test; other events are never
    // ignored here.
    QPointF global;
    if (event->type() == QEvent::Wheel)
        global = static_cast<const QWheelEvent *>(event)->globalPosition();
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        global = static_cast<const QMouseEvent *>(event)->globalPosition();
    else
        return false;
    const QPoint g = global.toPoint();
    // Keeps the click that ends the recording from becoming part of the macro.
    if (recordButton->isVisible() && recordButton->rect().contains(recordButton->mapFromGlobal(g)))
        return true;
    if (m_bindDialog) {
        // Input on the dialog's card operates the dialog and is left out of the macro. On the veil
        // around the card only the wheel is ignored.
        if (m_bindDialog->card->rect().contains(m_bindDialog->card->mapFromGlobal(g)))
            return true;
        if (event->type() == QEvent::Wheel && m_bindDialog->rect().contains(m_bindDialog->mapFromGlobal(g)))
            return true;
    }
    return false;
}

// --- Deleting and clearing -----------------------------------------------------------------------

void QuessaMouseMacroEditorView::deleteActionGroup(int index)
{
    // Yields a half-open range around the index, so one delete can remove entries that belong
    // together. A range of 4 to 7 removes the three actions 4, 5 and 6.
    const auto group = quessaMouseMacroActionGroup(index, macro.actions);
    if (!group)
        return;
    macro.actions.remove(group->first, group->second - group->first);
    reloadActions();
}

void QuessaMouseMacroEditorView::clearTapped()
{
    if (macro.actions.isEmpty())
        return;
    // A pending capture holds an index into the list that is about to be emptied. A running
    // recorder is not stopped and goes on filling the empty list.
    cancelKeyCapture();
    dismissPopup();
    macro.actions.clear();
    reloadActions();
}
