/*
 * Builds the table of lighting effects and shows it as a scrolling grid of tiles. The grid makes
 * one tile per table entry, in table order, so a tile's index is also its effect's index, and the
 * selection is kept as that index. A click runs from the tile's clickHandle into select(), which
 * recolours the tiles and then calls the owner's callback; showTheme() recolours them without
 * calling it. A resize sets the frames of the scroll area and the floating scroller first, then
 * places the tiles in the width that is left.
 */
#include "models/trevel/STrevelLightEffects.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/KScrollBars.h"
#include "kit/KSymbolView.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include <cmath>

// --- STrevelLightEffect ---------------------------------------------------

const QList<STrevelLightEffect> &STrevelLightEffect::allEffects()
{
    static const QList<STrevelLightEffect> effects = [] {
        struct Entry {
            LEDThemeType theme;
            const char *titleKey;
            const char *icon;
        };
        // The order here fixes the tile numbers: the grid's starting selectedIndex of 2 means tide
        // only while tide is the third entry.
        const Entry entries[] = {
            {LEDThemeType::steadyOn, "常亮", "steadyOn"},
            {LEDThemeType::waves, "海浪", "waves"},
            {LEDThemeType::tide, "潮汐", "tide"},
            {LEDThemeType::rippleNew, "涟漪", "rippleNew"},
            {LEDThemeType::whirlpool, "漩涡", "whirlpool"},
            {LEDThemeType::windmill, "风车", "windmill"},
            {LEDThemeType::rainbow, "彩虹", "rainbow"},
            {LEDThemeType::starFlash, "闪烁", "starFlash"},
            {LEDThemeType::matrix, "矩阵", "matrix"},
            {LEDThemeType::windowHrioSweep, "横扫", "windowHrioSweep"},
            {LEDThemeType::floatingClouds, "波纹", "floatingClouds"},
            {LEDThemeType::sin, "曲线", "sin"},
            {LEDThemeType::starlight, "星光", "starlight"},
            {LEDThemeType::starhine, "星耀", "starhine"},
            {LEDThemeType::rain, "雨落", "rain"},
            {LEDThemeType::pinball, "弹跳", "pinball"},
            {LEDThemeType::keyResonance, "共鸣", "keyResonance"},
            {LEDThemeType::diffusion, "弥散", "diffusion"},
            {LEDThemeType::laser, "镭射", "laser"},
            {LEDThemeType::ripple, "扩散", "ripple"},
        };
        QList<STrevelLightEffect> list;
        for (const Entry &e : entries)
            list.append({e.theme, QString::fromUtf8(e.titleKey), QString::fromUtf8(e.icon)});
        return list;
    }();
    return effects;
}

QString STrevelLightEffect::title() const { return L(titleKey); }

// --- EffectModeButton -----------------------------------------------------

EffectModeButton::EffectModeButton(const QString &title, const QString &iconName, bool isSelected, QWidget *parent)
    : BaseButton(parent)
    , label(Kit::makeTitleLabel(this, 13))
    , iconView(new KSymbolView(iconName, Qt::white, this))
    , bgView(new KLayerView(this))
{
    bgView->setCornerRadius(8);
    bgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // bgView is created after the label and the icon, so without this it would be drawn over them.
    bgView->lower();
    label->setText(title);
    setAccessibleName(title);
    setSelected(isSelected);
}

void EffectModeButton::setSelected(bool selected)
{
    isSelectedState = selected;
    const QColor fg = selected ? QColor(Qt::black) : QColor(Qt::white);
    bgView->setBackgroundColor(colorFromHexString(selected ? QStringLiteral("#00BCD4") : QStringLiteral("#2B2B2B")));
    Kit::setTextColor(label, fg);
    iconView->setTintColor(fg);
}

void EffectModeButton::applyHoverColor(const QColor &color)
{
    if (isSelectedState)
        return;
    bgView->setBackgroundColor(color);
}

void EffectModeButton::hoverEnter()
{
    applyHoverColor(colorFromHexString(QStringLiteral("#3A3A3A")));
}

// This has to be the same colour that setSelected() gives an unselected tile, or a tile would look
// different once the pointer has passed over it.
void EffectModeButton::hoverLeave()
{
    applyHoverColor(colorFromHexString(QStringLiteral("#2B2B2B")));
}

// The icon ends at y 36 and the title starts at 42, which leaves the title 26 of a 68-point tile.
// On a tile 100 wide the icon starts at (100 - 24) / 2 = 38.
void EffectModeButton::resizeEvent(QResizeEvent *event)
{
    BaseButton::resizeEvent(event);
    bgView->setGeometry(rect());
    const int iconSize = 24;
    iconView->setGeometry((width() - iconSize) / 2, 12, iconSize, iconSize);
    const int labelH = label->sizeHint().height();
    label->setGeometry(0, 12 + iconSize + 6, width(), labelH);
}

// --- STrevelEffectButtonGrid ----------------------------------------------

STrevelEffectButtonGrid::STrevelEffectButtonGrid(QWidget *parent)
    : QWidget(parent)
    , scrollView(KScrollBars::makeArea(this))
    , contentView(new QWidget)
    , effects(STrevelLightEffect::allEffects())
    , m_overlayScroller(new QScrollBar(Qt::Vertical, this))
{
    scrollView->setFrameShape(QFrame::NoFrame);
    // layoutButtons() sizes the content itself, so the scroll area must not fit it to the
    // viewport.
    scrollView->setWidgetResizable(false);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroller floats over the tiles (below) instead of taking width.
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tiles sit on the page's own dark background: nothing under them
    // paints (setWidget turns the content's filling on, so it goes after).
    scrollView->setAutoFillBackground(false);
    scrollView->viewport()->setAutoFillBackground(false);
    // contentView was created without a parent; from here the scroll area owns it, and with it the
    // tiles.
    scrollView->setWidget(contentView);
    contentView->setAutoFillBackground(false);

    QScrollBar *inner = scrollView->verticalScrollBar();
    m_overlayScroller->hide();
    m_overlayScroller->setFocusPolicy(Qt::NoFocus);
    KScrollBars::style(m_overlayScroller);
    // The inner bar is never shown but still holds the real scroll range, so the floating bar
    // copies it and appears only when there is something to scroll.
    connect(inner, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        m_overlayScroller->setRange(min, max);
        m_overlayScroller->setPageStep(scrollView->verticalScrollBar()->pageStep());
        m_overlayScroller->setVisible(max > min);
        m_overlayScroller->raise();
    });
    // The two bars drive each other. This does not loop, because setValue emits valueChanged only
    // when the value changes.
    connect(inner, &QScrollBar::valueChanged, m_overlayScroller, &QScrollBar::setValue);
    connect(m_overlayScroller, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    for (int k = 0; k < effects.size(); ++k) {
        auto *tile = new EffectModeButton(effects[k].title(), effects[k].iconName, k == selectedIndex, contentView);
        tile->clickHandle = [this, k] { select(k); };
        buttons.append(tile);
    }
    KeyboardLightParts::keepRelabelled(this, [this] {
        for (int k = 0; k < buttons.size() && k < effects.size(); ++k) {
            buttons[k]->label->setText(effects[k].title());
            buttons[k]->setAccessibleName(effects[k].title());
        }
    });
}

void STrevelEffectButtonGrid::showTheme(int theme)
{
    // A theme without a tile leaves -1 here, which matches no k below and so clears every tile.
    selectedIndex = -1;
    for (int k = 0; k < effects.size(); ++k)
        if (int(effects[k].theme) == theme)
            selectedIndex = k;
    for (int k = 0; k < buttons.size(); ++k)
        buttons[k]->setSelected(k == selectedIndex);
}

void STrevelEffectButtonGrid::select(int index)
{
    if (index < 0 || index >= buttons.size())
        return;
    selectedIndex = index;
    for (int k = 0; k < buttons.size(); ++k)
        buttons[k]->setSelected(k == index);
    // The callback comes last, so the owner already finds the new selectedIndex and tile colours
    // when it runs.
    if (onEffectSelected && index < effects.size())
        onEffectSelected(effects[index]);
}

double STrevelEffectButtonGrid::contentHeight(int count)
{
    // Adding 6 rounds the division up: 20 tiles give 26 / 7 = 3 rows and 3 * 68 + 2 * 12 = 228. No
    // tiles give height 0, as qMax keeps the gap count from going negative.
    const int rows = (count + 6) / 7;
    return rows * 68.0 + qMax(rows - 1, 0) * 12.0;
}

QRectF STrevelEffectButtonGrid::tileFrame(int k, double width)
{
    // The 60 is the six gaps of 10 between seven columns. At width 760 a tile is 100 wide, and
    // tile 8 (column 1, row 1) lies at x 110, y 80.
    const double w = (width - 60.0) / 7.0;
    const int column = k % 7;
    const int row = k / 7;
    return QRectF((w + 10.0) * column, row * (68.0 + 12.0), w, 68.0);
}

void STrevelEffectButtonGrid::layoutButtons()
{
    const double W = width();
    // Without a width tileFrame() would return negative tile widths; the next resize lays the
    // tiles out.
    if (!(W > 0))
        return;
    const double H = contentHeight(int(buttons.size()));
    contentView->setGeometry(0, 0, int(W), int(std::ceil(H)));
    // When the tiles scroll, the scroller floating at the right edge keeps
    // a strip of its own beside the last column instead of covering it.
    const double tilesWidth = height() < H ? std::max(0.0, W - scrollerWidth - scrollerGap) : W;
    // At width 760 with scrolling, the tiles share 760 - 12 - 4 = 744, so the last column ends at
    // 744 and the scroller starts at 748.
    for (int k = 0; k < buttons.size(); ++k)
        buttons[k]->setGeometry(tileFrame(k, tilesWidth).toRect());
    // The flag is set only once the content overflows, so a first layout that is tall enough does
    // not use up the reset.
    if (!didInitialScroll && height() < H) {
        didInitialScroll = true;
        scrollView->verticalScrollBar()->setValue(0);
    }
}

void STrevelEffectButtonGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scrollView->setGeometry(rect());
    m_overlayScroller->setGeometry(width() - scrollerWidth, 0, scrollerWidth, height());
    layoutButtons();
}
