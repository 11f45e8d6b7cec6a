#include "models/mouse/MouseFunctionVC.h"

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

const char *const kMouseTabTitles[] = {"映射", "灵敏度", "属性", "宏"};
const char *const kMouseTabIcons[] = {"mouse_tab_buttons", "mouse_tab_dpi", "mouse_tab_property", "mouse_tab_macro"};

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
    for (int i = 0; i < tabCount; ++i) {
        auto *tab = new FunctionBtnView(this);
        tab->type = i;
        tab->normalImg = QString::fromLatin1(kMouseTabIcons[i]);
        tab->selecImg = tab->normalImg + QStringLiteral("_sel");
        tab->setFixedSize(tabWidth, tabHeight);
        connect(tab, &FunctionBtnView::pressed, this, [this, i] { selectTab(i); });
        tabs << tab;
    }
    m_stack = new QStackedWidget(this);
    m_panels = {new MouseButtonPanel(mouse, m_stack), new MouseSensitivityPanel(mouse, m_stack),
                new MousePropertyPanel(mouse, m_stack), new MouseMacroPanel(mouse, m_stack)};
    for (MousePanel *p : m_panels)
        m_stack->addWidget(p);
    setTabOrder(backBtn, tabs.first());
    for (int i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);
    refreshUI();
}

void MouseFunctionVC::refreshUI()
{
    m_titleLb->setText(L(QStringLiteral("配置")));
    m_titleLb->adjustSize();
    backBtn->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(backBtn->text());
    backBtn->adjustSize();
    for (int i = 0; i < tabs.size(); ++i) {
        tabs[i]->setName(L(QString::fromUtf8(kMouseTabTitles[i])));
        tabs[i]->setAccessibleName(tabs[i]->name());
    }
    // Only the shown panel is relabelled now; the others as they appear.
    if (MousePanel *p = m_panels.value(shownTab()))
        p->refreshUI();
}

int MouseFunctionVC::shownTab() const { return m_stack->currentIndex(); }

void MouseFunctionVC::selectTab(int tab)
{
    if (tab < 0 || tab >= tabCount)
        return;
    for (int i = 0; i < tabs.size(); ++i)
        tabs[i]->setSelec(i == tab);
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
    for (int i = 0; i < tabs.size(); ++i)
        tabs[i]->move(barLeft + i * (tabWidth + tabSpacing), 96);
    m_stack->setGeometry(barLeft, 96 + tabHeight + 24, width() - 2 * barLeft, height() - 96 - tabHeight - 60);
}
