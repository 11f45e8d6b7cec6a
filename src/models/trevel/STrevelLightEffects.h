#pragma once

#include "models/trevel/KeyboardTrevelRecords.h"
#include "kit/BaseButton.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

class KLayerView;
class KSymbolView;
class QLabel;
class QScrollArea;
class QScrollBar;

// One of the keyboard's built-in lighting effects as the basic lighting
// mode offers it: the theme the keyboard runs, the tile's title (localised
// when the list is built) and the name of the tile's icon.
struct STrevelLightEffect
{
    LEDThemeType theme = LEDThemeType::none;
    // The string-table key of the effect's name; shown through L(), so the
    // name follows a language switch.
    QString titleKey;
    QString iconName;

    QString title() const;

    // The 20 effects, steady on (1) to ripple (20), in tile order; built on
    // first use and never changed.
    static const QList<STrevelLightEffect> &allEffects();
};

// One tile of the effect grid: an icon over a title on a rounded
// background. Selected: #00BCD4 with black title and icon; normal: #2B2B2B
// with white ones; hovering an unselected tile lightens it to #3A3A3A.
class EffectModeButton : public BaseButton
{
    Q_OBJECT
public:
    EffectModeButton(const QString &title, const QString &iconName, bool isSelected, QWidget *parent = nullptr);

    QLabel *label;
    KSymbolView *iconView;
    KLayerView *bgView;
    bool isSelectedState = false;

    void setSelected(bool selected);
    // The hover background; ignored while the tile is selected.
    void applyHoverColor(const QColor &color);

protected:
    void hoverEnter() override;
    void hoverLeave() override;
    void resizeEvent(QResizeEvent *event) override;
};

// The scrolling grid of effect tiles, seven to a row, 68 points high with
// 12 points between rows and 10 between columns; the tiles share the width.
// A click on a tile selects it and reports its effect; the owner shows a
// stored effect with select(index), which reports as well. The tide effect
// (index 2) starts selected without a report.
//
// On its first layout lower than its content the grid scrolls to the first
// row; later layouts keep the user's scroll position.
class STrevelEffectButtonGrid : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelEffectButtonGrid(QWidget *parent = nullptr);

    // Marks the tile of the keyboard's effect `theme` (none when no tile
    // has it) without reporting a choice.
    void showTheme(int theme);
    std::function<void(const STrevelLightEffect &)> onEffectSelected;

    QScrollArea *scrollView;
    QWidget *contentView;
    QList<EffectModeButton *> buttons;
    int selectedIndex = 2;
    const int columns = 7;
    const double itemHeight = 68;
    const double vSpacing = 12;
    const double hSpacing = 10;
    QList<STrevelLightEffect> effects;
    bool didInitialScroll = false;

    // Marks tile `index` selected and reports its effect (also when it is
    // already the selected one). Indices outside the tiles are ignored.
    void select(int index);
    // Places the tiles for the current width.
    void layoutButtons();

    // The content's height for `count` tiles.
    static double contentHeight(int count);
    // Tile k's frame in the content (top-down) at grid width `width`.
    static QRectF tileFrame(int k, double width);

    QSize sizeHint() const override { return {760, 228}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The scroller's width at the grid's right edge (the kit's bar), and
    // the gap the tiles leave beside it when they scroll.
    static constexpr int scrollerWidth = 12;
    static constexpr int scrollerGap = 4;
    QScrollBar *m_overlayScroller;
};
