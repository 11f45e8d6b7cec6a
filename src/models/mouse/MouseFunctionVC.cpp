#include "models/mouse/MouseFunctionVC.h"

#include "models/mouse/MouseFunctionTopView.h"
#include "models/mouse/MousePanels.h"

#include "kit/FunctionBtnView.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

const bool registeredMouseFunctionVC = [] {
    MouseFunctionVC::registerPage();
    return true;
}();

} // namespace

void MouseFunctionVC::registerPage()
{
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
    m_titleLb->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; background: transparent;"));
    topView = new MouseFunctionTopView(mouseFunctionTabs(), this);
    tabs = topView->btnArr;
    topView->selecHandle = [this](FunctionType t) { selectTab(tabOf(t)); };
    m_stack = new QStackedWidget(this);
    m_panels = {new MouseButtonPanel(mouse, m_stack), new MouseSensitivityPanel(mouse, m_stack),
                new MousePropertyPanel(mouse, m_stack), new MouseMacroPanel(mouse, m_stack)};
    for (MousePanel *p : m_panels)
        m_stack->addWidget(p);
    setTabOrder(backBtn, tabs.first());
    refreshUI();
}

void MouseFunctionVC::refreshUI()
{
    m_titleLb->setText(L(QStringLiteral("配置")));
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
    if (tab < 0 || tab >= tabCount)
        return;
    topView->showSelected(mouseFunctionTabs()[tab]);
    m_stack->setCurrentIndex(tab);
}

void MouseFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    selectTab(buttonsTab);
}

void MouseFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    backBtn->move(24, 20);
    m_titleLb->move(24, 56);
    const int barLeft = 24;
    topView->move(barLeft, 96);
    m_stack->setGeometry(barLeft, 96 + tabHeight + 24, width() - 2 * barLeft, height() - 96 - tabHeight - 60);
}
