#pragma once

#include "gamepad/views/FunctionTopView.h"
#include "kit/BaseButton.h"

// The tab bars of the keyboard function pages, made of the shared tab bar
// (88 x 86 tabs, 16 apart, the first selected, a click on any tab -- also
// the selected one -- reported through selecHandle).
namespace KeyboardTabBar {

// Pavlin keyboard pages: key mapping, macros, volume keys, lighting.
QList<FunctionType> pavlinTabs();
// SNorrow, Trevel and Tamsk keyboard pages: key mapping, macros, lighting.
QList<FunctionType> snorrowTabs();
// Wendle adapter's save-file page: one tab.
QList<FunctionType> wendleTabs();

FunctionTopView *makePavlinTabBar(QWidget *parent = nullptr);
FunctionTopView *makeSNorrowTabBar(QWidget *parent = nullptr);
FunctionTopView *makeWendleTabBar(QWidget *parent = nullptr);

} // namespace KeyboardTabBar

// The text tab of the lighting panels: a title over an underline, in
// "#80D5FF" when chosen, white (underline white under the pointer, else
// none) when not. A click (pointer, Space or Enter) marks it chosen, then
// calls `clickHandle`; it does not clear its siblings -- the owning page
// keeps its list of these tabs and clears the others.
class LightBtnView : public BaseButton
{
    Q_OBJECT
public:
    explicit LightBtnView(QWidget *parent = nullptr);

    // Called after the tab has marked itself chosen (the base's own
    // clickHandle stays unused).
    std::function<void()> clickHandle;

    bool isSelec() const { return m_selected; }
    void setSelec(bool selected);
    QString name() const;
    void setName(const QString &name);
    QColor underlineColor() const;
    QColor titleColor() const;

    QSize sizeHint() const override { return {100, 40}; }

protected:
    void hoverEnter() override;
    void hoverLeave() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLook();

    bool m_selected = false;
    bool m_hovered = false;
};
