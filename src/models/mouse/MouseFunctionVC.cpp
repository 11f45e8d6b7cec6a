/*
 * Puts the tab bar, a stack of four panels and a full-page macro editor together and decides which
 * of them is visible. A tab click travels from the bar's selecHandle through tabOf() to
 * selectTab(), which sets both the bar and the stack. Macros start in the macro panel: openMacro()
 * opens a stored one directly, while a new one passes through the naming dialog and
 * finishMacroNaming(). Both routes hide the page content before the editor shows, and
 * closeMacroEditor() brings it back.
 */
#include "models/mouse/MouseFunctionVC.h"

#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseFunctionTopView.h"
#include "models/mouse/MouseMacroCreateView.h"
#include "models/mouse/MousePanels.h"

#include "kit/CreateNewConfigView.h"
#include "macro/MacroDataManager.h"
#include "platform/Scheduler.h"

#include "kit/FunctionBtnView.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>

namespace {

// The initialiser is run for its side effect during static initialisation: it hands registerPage
// to the factory, and the constant itself is not read here.
const bool registeredMouseFunctionVC = PageFactory::registerPageOnFirstRequest(&MouseFunctionVC::registerPage);

} // namespace

void MouseFunctionVC::registerPage()
{
    // Pages made by the factory take the default arguments, so their panels are given a null
    // MouseManager.
    PageFactory::registerPage(QStringLiteral("MouseFunctionVC"), [] { return new MouseFunctionVC; });
}

MouseFunctionVC::MouseFunctionVC(MouseManager *mouse, QWidget *parent) : BaseVC(parent)
{
    setObjectName(QStringLiteral("MouseFunctionVC"));
    setStyleSheet(QStringLiteral("MouseFunctionVC { background: black; }"));
    backBtn = new QPushButton(this);
    backBtn->setCursor(Qt::PointingHandCursor);
    backBtn->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; font-size: 14px; }"
                                          "QPushButton:focus { color: #80D5FF; }"));
    connect(backBtn, &QPushButton::clicked, this, [this] { dismiss(); });
    m_titleLb = new QLabel(this);
    m_titleLb->setObjectName(QStringLiteral("mouseFunctionTitle"));
    m_titleLb->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; background: transparent;"));
    topView = new MouseFunctionTopView(mouseFunctionTabs(), this);
    tabs = topView->btnArr;
    // The bar has already marked the clicked tab; selectTab() marks it once more through
    // showSelected(), which does not call back, so the round trip ends there.
    topView->selecHandle = [this](FunctionType t) { selectTab(tabOf(t)); };
    m_stack = new QStackedWidget(this);
    // The order must match both the Tab enum and mouseFunctionTabs(), because one index serves the
    // bar, this list and the stack. Swapping two entries would show the wrong panel and break the
    // cast in macroPanel().
    m_panels = {new MouseButtonPanel(mouse, m_stack), new MouseSensitiveView(mouse, m_stack),
                new MousePropertyPanel(mouse, m_stack), new MouseMacroPanel(mouse, m_stack)};
    for (MousePanel *p : m_panels)
        m_stack->addWidget(p);
    macroPanel()->handlerClickMacro = [this](bool create, int row) { openMacro(create, row); };
    m_editor = new MouseMacroCreateView(this);
    m_editor->hide();
    connect(m_editor, &MouseMacroCreateView::closed, this, [this] { closeMacroEditor(); });
    setTabOrder(backBtn, tabs.first());
    refreshUI();
}

void MouseFunctionVC::refreshUI()
{
    // "Current profile:" and the name of the profile being edited.
    const QString name = currentMouseSlotConfig().configName;
    // Only the caption and the placeholder are looked up in the string table; the user's own
    // profile name is shown as it is.
    m_titleLb->setText(L(QStringLiteral("当前配置")) + QStringLiteral(": ") + (name.isEmpty() ? L(QStringLiteral("空")) : name));
    m_titleLb->adjustSize();
    backBtn->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(backBtn->text());
    backBtn->adjustSize();
    topView->refreshUI();
    // Only the shown panel is relabelled now; the others as they appear.
    if (MousePanel *p = m_panels.value(shownTab()))
        p->refreshUI();
}

int MouseFunctionVC::shownTab() const { return m_stack->currentIndex(); }

int MouseFunctionVC::tabOf(FunctionType type)
{
    return int(mouseFunctionTabs().indexOf(type));
}

void MouseFunctionVC::selectTab(int tab)
{
    // This also drops the -1 that tabOf() gives for a type without a tab, leaving the current
    // panel in place.
    if (tab < 0 || tab >= tabCount)
        return;
    topView->showSelected(mouseFunctionTabs()[tab]);
    m_stack->setCurrentIndex(tab);
}

void MouseFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    refreshUI();
    // The window restored from minimised shows the tab the user left.
    if (!event->spontaneous())
        selectTab(buttonsTab);
}

void MouseFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    backBtn->move(24, 20);
    m_titleLb->move(24, 56);
    const int barLeft = 24;
    topView->move(barLeft, 96);
    // The stack starts 24 below the bar, at 96 + 86 + 24 = 206, and is height - 242 tall, which
    // leaves a 36 pixel margin at the bottom.
    m_stack->setGeometry(barLeft, 96 + tabHeight + 24, width() - 2 * barLeft, height() - 96 - tabHeight - 60);
    if (m_editor)
        m_editor->setGeometry(rect());
}

// The unchecked cast relies on the constructor placing a MouseMacroPanel at macroTab.
MouseMacroPanel *MouseFunctionVC::macroPanel() const { return static_cast<MouseMacroPanel *>(m_panels.value(macroTab)); }

void MouseFunctionVC::setContentHidden(bool hidden)
{
    topView->setVisible(!hidden);
    m_stack->setVisible(!hidden);
    backBtn->setVisible(!hidden);
    m_titleLb->setVisible(!hidden);
}

void MouseFunctionVC::openMacro(bool create, int row)
{
    if (!create) {
        const QList<MacroDataModel> rows = macroPanel()->rows();
        // A row that is no longer in the list is ignored and the page stays as it was.
        if (row < 0 || row >= rows.size())
            return;
        m_editor->setMacroModel(rows[row]);
        m_editor->setGeometry(rect());
        setContentHidden(true);
        m_editor->show();
        m_editor->raise();
        return;
    }
    auto *d = new CreateNewConfigView(this);
    d->setObjectName(QStringLiteral("mouseMacroNaming"));
    d->setType(CreateConfigType::Macro);
    d->names = storedMouseMacroNames();
    d->str.clear();
    d->inputTf->clear();
    d->setGeometry(rect());
    CreateNewConfigView::cancelOnEscape(d);
    QPointer<MouseFunctionVC> self(this);
    d->resultHandle = [self, d](const QString &name, CreateConfigType type) {
        if (type != CreateConfigType::Macro)
            return;
        // The dialog is still running this handler, which it owns, so its deletion waits for the
        // event loop.
        d->deleteLater();
        if (self)
            self->finishMacroNaming(name);
    };
    d->show();
    d->raise();
}

void MouseFunctionVC::finishMacroNaming(const QString &name)
{
    // On cancel nothing has been hidden yet, so there is nothing to restore.
    if (name.isEmpty())
        return;
    setContentHidden(true);
    QPointer<MouseFunctionVC> self(this);
    // The content is already hidden during these 300 ms; the page may be destroyed meanwhile,
    // hence the guarded pointer.
    Scheduler::instance()->schedule(editorDelayMs, [self, name] {
        if (!self)
            return;
        // A new macro: bound to no button, a 30 ms gap, played once, no steps.
        MacroDataModel m;
        m.name = name;
        m.timeGap = QStringLiteral("30");
        m.countForloop = QStringLiteral("1");
        self->m_editor->setMacroModel(m);
        self->m_editor->setGeometry(self->rect());
        self->m_editor->show();
        self->m_editor->raise();
    }, this);
}

void MouseFunctionVC::closeMacroEditor()
{
    // The content returns first, then the panel deals with the edited macro through
    // rewriteEdited().
    setContentHidden(false);
    macroPanel()->rewriteEdited();
}
