#pragma once

#include "kit/BaseButton.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class KLayerView;
class KSymbolView;
class QLabel;
class QPropertyAnimation;

// The toolbar, the tab bar and the preset colour row of the Trevel lighting
// editor. They hold no device state and report through their callbacks;
// buttons count a click on the press (BaseButton). GUI thread only.

// One toolbar command: an icon and a title on a rounded #2B2B2B box.
class ToolbarButton : public BaseButton
{
    Q_OBJECT
public:
    ToolbarButton(const QString &title, const QString &symbolName, QWidget *parent = nullptr);

    KSymbolView *iconView;
    QLabel *label;

protected:
    // No hover feedback.
    void hoverEnter() override {}
    void hoverLeave() override {}
};

// The six key-selection commands over the keyboard picture, left to right:
// single keys off, WASD, all, invert, cancel, reset. Each click calls its
// callback when set; the toolbar keeps no state.
class STrevelLightToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelLightToolbar(QWidget *parent = nullptr);

    std::function<void()> onSingleKeyOffTap;
    std::function<void()> onSelectWASDTap;
    std::function<void()> onSelectAllTap;
    std::function<void()> onInvertSelectionTap;
    std::function<void()> onCancelTap;
    std::function<void()> onResetTap;

    ToolbarButton *singleKeyOffBtn;
    ToolbarButton *selectWASDBtn;
    ToolbarButton *selectAllBtn;
    ToolbarButton *invertBtn;
    ToolbarButton *cancelBtn;
    ToolbarButton *resetBtn;
};

// One tab of the tab bar: its title, white on #3A3A3A when selected,
// #888888 on nothing otherwise.
class TabButton : public BaseButton
{
    Q_OBJECT
public:
    TabButton(const QString &title, bool isSelected, QWidget *parent = nullptr);

    QLabel *label;
    bool isSelectedState = false;
    void setSelected(bool selected);

protected:
    void hoverEnter() override {}
    void hoverLeave() override {}
    void resizeEvent(QResizeEvent *event) override;
};

// The two tabs of the lighting page (key backlight, decorative lights) with
// a sliding bar under the chosen one. A click on a tab, or selectTab(),
// selects it and reports its index, also when it was already chosen.
class STrevelLightTabBar : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelLightTabBar(QWidget *parent = nullptr);

    std::function<void(int)> onTabSelected;
    int selectedIndex = 0;
    QStringList tabs;
    QList<TabButton *> tabButtons;
    KLayerView *indicator;

    void selectTab(int index);

    // The indicator's frame for a bar `width` wide with `count` tabs.
    static QRectF indicatorFrame(double width, int count, int index);
    // Where the indicator rests (or is sliding to).
    QRectF indicatorTarget() const { return m_indicatorTarget; }

    QSize sizeHint() const override { return {240, 36}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTabs();
    QPropertyAnimation *m_slide;
    QRectF m_indicatorTarget;
};

// The round reset button beside the colour swatches: an icon on #2B2B2B,
// brighter (#3A3A3A, white icon) while the pointer is over it.
class STrevelCircleIconButton : public BaseButton
{
    Q_OBJECT
public:
    explicit STrevelCircleIconButton(const QString &symbolName, QWidget *parent = nullptr);

    KSymbolView *iconView;
    KLayerView *bgView;

protected:
    void hoverEnter() override;
    void hoverLeave() override;
    void resizeEvent(QResizeEvent *event) override;
};

// What a swatch stands for: a plain colour, the firmware's own colour (not
// selectable by a click) or the rainbow.
struct SwatchKind
{
    enum class Kind { solid, firmware, rainbow };
    Kind kind = Kind::solid;
    QColor color; // solid only

    static SwatchKind solid(const QColor &c) { return {Kind::solid, c}; }
    static SwatchKind firmware() { return {Kind::firmware, {}}; }
    static SwatchKind rainbow() { return {Kind::rainbow, {}}; }
};

// One preset swatch: the colour in a rounded box, a #80D5FF ring and a
// check mark when selected, a grey ring while hovered.
class SwatchButton : public BaseButton
{
    Q_OBJECT
public:
    using Style = SwatchKind;
    explicit SwatchButton(const Style &style, QWidget *parent = nullptr);

    KLayerView *frameView;
    KLayerView *colorView;
    KSymbolView *checkView;
    const Style style;

    // Paints the colour view for the style.
    void applyStyle();
    // The ring: clear, the selection colour or the hover grey.
    void setBorderColor(const QColor &color);
    QColor borderColor() const;

protected:
    bool clickGate() const override { return style.kind != SwatchKind::Kind::firmware; }
    void hoverEnter() override;
    void hoverLeave() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KSymbolView *m_gear = nullptr;
};

// The preset colours of the basic lighting mode, then a reset button:
// firmware colour (0), rainbow (1), red, orange, yellow, green, blue (6),
// purple, white (8). A click on a swatch selects it and reports its colour
// (black for the rainbow); the firmware swatch takes no clicks. Blue starts
// selected without a report.
class STrevelColorSwatchRow : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelColorSwatchRow(QWidget *parent = nullptr);

    std::function<void(const QColor &)> onColorSelected;
    std::function<void()> onResetColorTap;

    const QList<SwatchKind> kinds;
    QList<SwatchButton *> swatchButtons;
    STrevelCircleIconButton *resetBtn;
    int selectedIndex = 6;

    // Shows swatch `index` selected; with `notify` reports its colour
    // (nothing for the firmware swatch). Indices outside the row are
    // ignored.
    void select(int index, bool notify);
    // Marks the swatch that writes `colour` (the rainbow one for black), or
    // none when no swatch does; reports nothing.
    void showColour(const QColor &colour);

    // The preset kinds in order.
    static QList<SwatchKind> presetKinds();

    QSize sizeHint() const override { return {9 * 28 + 8 * 10 + 16 + 26, 32}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Rings swatch `index` (-1: none).
    void mark(int index);
};
