#pragma once

#include "kit/BaseButton.h"

#include <QString>

// One tab of a function page's tab bar: a 36 x 36 icon at the top, the
// title below it and an underline. Selected, it shows its selected icon,
// a "#80D5FF" title and underline; otherwise its normal icon and a white
// title, the underline turning white under the pointer. A click (pointer,
// Space or Enter) selects it, redraws it and reports it through
// `pressed(this, 0)`; the bar then clears the other tabs.
//
// A bar lays its tabs out at their size, 16 points apart (positionOf()).
class FunctionBtnView : public BaseButton
{
    Q_OBJECT
public:
    static constexpr int tabWidth = 88;
    static constexpr int tabHeight = 86;
    static constexpr int tabSpacing = 16;
    static constexpr int iconSize = 36;
    // Where the tab at `index` of a bar lies.
    static QPoint positionOf(int index) { return {index * (tabWidth + tabSpacing), 0}; }

    explicit FunctionBtnView(QWidget *parent = nullptr);

    // Image names of the icon when not selected and when selected.
    QString normalImg = QStringLiteral("蒙版组 187");
    QString selecImg = QStringLiteral("蒙版组 162");
    // The tab this button stands for (the bar's tab type).
    int type = 0;

    bool isSelec() const { return m_selected; }
    void setSelec(bool selected);
    QString name() const;
    void setName(const QString &name);
    // The underline as drawn now (transparent when hidden).
    QColor underlineColor() const;
    QColor titleColor() const;
    QString shownImage() const { return m_selected ? selecImg : normalImg; }

signals:
    // The tab was clicked; `state` is always 0.
    void pressed(FunctionBtnView *button, int state);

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
