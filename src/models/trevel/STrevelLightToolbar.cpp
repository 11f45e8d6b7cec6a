/*
 * Builds the clickable parts of a lighting editor: a row of action buttons, a two-tab bar with a
 * sliding indicator, a round icon button and a row of colour swatches. Each button's clickHandle
 * leads to a std::function that the owner sets, and an empty one is skipped. The tab bar and the
 * swatch row each keep a selectedIndex and push it into their buttons, which do not know about one
 * another. Swatches can be marked from two sides: select() serves clicks and may report a colour,
 * while showColour() marks the swatch for a given colour and reports nothing.
 */
#include "models/trevel/STrevelLightToolbar.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/KSymbolView.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "platform/Localizer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {

QColor hex(const char *text)
{
    return colorFromHexString(QString::fromLatin1(text));
}

// The standard system colours of the preset swatches.
const QColor kSystemRed = hex("#FF3B30");
const QColor kSystemOrange = hex("#FF9500");
const QColor kSystemYellow = hex("#FFCC00");
const QColor kSystemGreen = hex("#28CD41");
const QColor kSystemBlue = hex("#007AFF");
const QColor kSystemPurple = hex("#AF52DE");

// The rainbow swatch's fill: red, yellow, green, blue and purple from left
// to right in a rounded box.
class RainbowFill : public QWidget
{
public:
    // Lets clicks through to the swatch button that it covers.
    explicit RainbowFill(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
        const QColor stops[] = {kSystemRed, kSystemYellow, kSystemGreen, kSystemBlue, kSystemPurple};
        // Five stops at 0, 0.25, 0.5, 0.75 and 1; the divisor is the number of stops less one.
        for (int i = 0; i < 5; ++i)
            g.setColorAt(i / 4.0, stops[i]);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, g);
    }
};

// The accessible name of each preset swatch, in row order.
const char *const kSwatchNames[] = {"固件颜色", "彩虹色", "红色", "橙色", "黄色", "绿色", "蓝色", "紫色", "白色"};

} // namespace

// --- Toolbar --------------------------------------------------------------

ToolbarButton::ToolbarButton(const QString &title, const QString &symbolName, QWidget *parent)
    : BaseButton(parent)
    , iconView(new KSymbolView(symbolName, Qt::white))
    , label(Kit::makeTitleLabel(nullptr, 13))
{
    button->setWantsLayer(true);
    button->setBackgroundColor(hex("#2B2B2B"));
    button->setCornerRadius(6);
    button->show();
    // Puts the background behind the icon and label.
    button->lower();
    Kit::pinToEdges(button, this);
    label->setText(title);
    setAccessibleName(title);
    iconView->setFixedSize(15, 15);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(12, 0, 12, 0);
    // Equal stretches on both sides keep the icon and label together in the middle at any width.
    row->addStretch(1);
    row->addWidget(iconView, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *content = new QWidget(this);
    // The content covers the whole button, so it has to let the mouse through or clicks would not
    // reach the button.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The icon and label were created without a parent; installing the layout makes them children
    // of `content`, which then owns them.
    content->setLayout(row);
    Kit::pinToEdges(content, this);
    setMinimumHeight(28);
}

STrevelLightToolbar::STrevelLightToolbar(QWidget *parent)
    : QWidget(parent)
    , singleKeyOffBtn(new ToolbarButton(L(QStringLiteral("单按键关灯")), QStringLiteral("lightbulb")))
    , selectWASDBtn(new ToolbarButton(L(QStringLiteral("选中WASD")), QStringLiteral("keyboard")))
    , selectAllBtn(new ToolbarButton(L(QStringLiteral("全选")), QStringLiteral("square.grid.2x2")))
    , invertBtn(new ToolbarButton(L(QStringLiteral("反选")), QStringLiteral("arrow.2.squarepath")))
    , cancelBtn(new ToolbarButton(L(QStringLiteral("取消")), QStringLiteral("xmark")))
    , resetBtn(new ToolbarButton(L(QStringLiteral("重置")), QStringLiteral("arrow.counterclockwise")))
{
    auto *stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    // Pairs each button with the member that holds its callback, so that one loop can wire them. A
    // new button needs an entry here and one in `titles` below.
    const std::pair<ToolbarButton *, std::function<void()> STrevelLightToolbar::*> wiring[] = {
        {singleKeyOffBtn, &STrevelLightToolbar::onSingleKeyOffTap},
        {selectWASDBtn, &STrevelLightToolbar::onSelectWASDTap},
        {selectAllBtn, &STrevelLightToolbar::onSelectAllTap},
        {invertBtn, &STrevelLightToolbar::onInvertSelectionTap},
        {cancelBtn, &STrevelLightToolbar::onCancelTap},
        {resetBtn, &STrevelLightToolbar::onResetTap},
    };
    for (const auto &[btn, callback] : wiring) {
        // The equal stretch factors share the width among the buttons, and adding them to the
        // layout gives them this toolbar as parent.
        stack->addWidget(btn, 1);
        // Stores which member to call, not its present content, so the owner can set or replace a
        // callback after construction. The pointer is copied because `wiring` is gone by the time
        // of a click.
        btn->clickHandle = [this, cb = callback] {
            if (this->*cb)
                (this->*cb)();
        };
    }
    // Holds the untranslated keys so that the texts can be looked up again; they have to match the
    // ones in the initialiser list.
    const std::pair<ToolbarButton *, QString> titles[] = {
        {singleKeyOffBtn, QStringLiteral("单按键关灯")}, {selectWASDBtn, QStringLiteral("选中WASD")},
        {selectAllBtn, QStringLiteral("全选")},         {invertBtn, QStringLiteral("反选")},
        {cancelBtn, QStringLiteral("取消")},            {resetBtn, QStringLiteral("重置")},
    };
    for (const auto &[btn, key] : titles)
        KeyboardLightParts::keepRelabelled(btn, [btn, key] {
            btn->label->setText(L(key));
            btn->setAccessibleName(L(key));
        });
}

// --- Tab bar --------------------------------------------------------------

TabButton::TabButton(const QString &title, bool isSelected, QWidget *parent)
    : BaseButton(parent)
    , label(Kit::makeTitleLabel(this, 14))
{
    button->setWantsLayer(true);
    button->setCornerRadius(8);
    button->show();
    // The label was created earlier or stays above only through this: the background must lie
    // under it.
    button->lower();
    label->setText(title);
    setAccessibleName(title);
    setSelected(isSelected);
}

// Changes this tab's looks and nothing else; selectTab() makes sure that one tab at a time is
// selected, and reports it.
void TabButton::setSelected(bool selected)
{
    isSelectedState = selected;
    // An unselected tab gets no fill of its own, as opposed to a dark one.
    button->setBackgroundColor(selected ? std::optional<QColor>(hex("#3A3A3A")) : std::nullopt);
    Kit::setTextColor(label, selected ? QColor(Qt::white) : hex("#888888"));
}

void TabButton::resizeEvent(QResizeEvent *event)
{
    BaseButton::resizeEvent(event);
    button->setGeometry(rect());
    label->setGeometry(rect());
}

STrevelLightTabBar::STrevelLightTabBar(QWidget *parent)
    : QWidget(parent)
    , tabs({L(QStringLiteral("按键背光")), L(QStringLiteral("装饰灯"))})
    , indicator(new KLayerView(this))
    , m_slide(new QPropertyAnimation(indicator, "geometry", this))
{
    setAttribute(Qt::WA_StyledBackground, false);
    // Created before the tabs so that they stack above it, since later siblings lie on top in Qt.
    auto *bg = new KLayerView(this);
    bg->setBackgroundColor(hex("#1E1E1E"));
    bg->setCornerRadius(8);
    bg->setAttribute(Qt::WA_TransparentForMouseEvents);
    bg->setObjectName(QStringLiteral("tabBarBackground"));
    Kit::pinToEdges(bg, this);
    for (int i = 0; i < tabs.size(); ++i) {
        auto *tab = new TabButton(tabs[i], i == selectedIndex, this);
        tab->clickHandle = [this, i] { selectTab(i); };
        tabButtons.append(tab);
    }
    KeyboardLightParts::keepRelabelled(this, [this] {
        // Must list the same keys in the same order as the initialiser of `tabs`, because texts
        // are matched to buttons by position.
        const QStringList keys{QStringLiteral("按键背光"), QStringLiteral("装饰灯")};
        for (int i = 0; i < tabButtons.size() && i < keys.size(); ++i) {
            tabs[i] = L(keys[i]);
            tabButtons[i]->label->setText(tabs[i]);
            tabButtons[i]->setAccessibleName(tabs[i]);
        }
    });
    indicator->setBackgroundColor(hex("#80D5FF"));
    indicator->setCornerRadius(1.5);
    indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The indicator was created first and would otherwise be hidden under the background and tabs.
    indicator->raise();
    m_slide->setDuration(250);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
}

// Insets the indicator by 12 on each side of its tab. For a width of 400, two tabs and index 1,
// the slot is 200 and the frame runs from x 212 with a width of 176. Without tabs it returns an
// empty rectangle instead of dividing by zero.
QRectF STrevelLightTabBar::indicatorFrame(double width, int count, int index)
{
    if (count <= 0)
        return {};
    const double slot = width / count;
    return QRectF(slot * index + 12, 0, slot - 24, 3);
}

// The frames here are top-down; the indicator lies along the bottom edge.
static QRect indicatorPlacement(const QRectF &frame, int barHeight)
{
    // Replaces the frame's own y: in a bar 36 high, the 3-high indicator goes to y 33. toRect()
    // then rounds to whole pixels.
    return QRectF(frame.x(), barHeight - frame.height(), frame.width(), frame.height()).toRect();
}

// Serves clicks and direct calls alike. An index out of range is ignored, while choosing the tab
// that is already selected still reports it.
void STrevelLightTabBar::selectTab(int index)
{
    if (index < 0 || index >= tabButtons.size())
        return;
    selectedIndex = index;
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setSelected(i == index);
    m_indicatorTarget = indicatorFrame(width(), int(tabs.size()), selectedIndex);
    // Restarts from wherever the indicator is now, so a click during a slide turns it smoothly
    // instead of making it jump.
    m_slide->stop();
    m_slide->setStartValue(indicator->geometry());
    m_slide->setEndValue(indicatorPlacement(m_indicatorTarget, height()));
    m_slide->start();
    // Runs as the slide begins, not when it ends; the selection is already updated by then.
    if (onTabSelected)
        onTabSelected(index);
}

// Each position is computed from the exact slot width and rounded on its own, so rounding errors
// do not add up along the bar.
void STrevelLightTabBar::placeTabs()
{
    const int n = int(tabButtons.size());
    for (int i = 0; i < n; ++i) {
        const double slot = double(width()) / n;
        tabButtons[i]->setGeometry(QRectF(slot * i, 0, slot, height()).toRect());
    }
}

void STrevelLightTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTabs();
    // Without tabs or width there is no sensible place for the indicator.
    if (tabs.isEmpty() || width() <= 0)
        return;
    // A running slide aims at a position for the old size and would overwrite the geometry set
    // below. On a resize the indicator jumps to its place without animation.
    m_slide->stop();
    m_indicatorTarget = indicatorFrame(width(), int(tabs.size()), selectedIndex);
    indicator->setGeometry(indicatorPlacement(m_indicatorTarget, height()));
    indicator->raise();
}

// --- Circle icon button ---------------------------------------------------

STrevelCircleIconButton::STrevelCircleIconButton(const QString &symbolName, QWidget *parent)
    : BaseButton(parent)
    , iconView(new KSymbolView(symbolName, hex("#BBBBBB"), this))
    , bgView(new KLayerView(this))
{
    bgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Half of the 26 points that the swatch row gives this button, which makes it a circle;
    // another size needs another radius.
    bgView->setCornerRadius(13);
    bgView->setBackgroundColor(hex("#2B2B2B"));
    // Created after the icon, so it would cover it if not lowered.
    bgView->lower();
}

// hoverLeave() undoes this by repeating the constructor's colours, so a change to the resting
// colours has to be made in both places.
void STrevelCircleIconButton::hoverEnter()
{
    bgView->setBackgroundColor(hex("#3A3A3A"));
    iconView->setTintColor(Qt::white);
}

void STrevelCircleIconButton::hoverLeave()
{
    bgView->setBackgroundColor(hex("#2B2B2B"));
    iconView->setTintColor(hex("#BBBBBB"));
}

void STrevelCircleIconButton::resizeEvent(QResizeEvent *event)
{
    BaseButton::resizeEvent(event);
    bgView->setGeometry(rect());
    iconView->setGeometry((width() - 15) / 2, (height() - 15) / 2, 15, 15);
}

// --- Swatches -------------------------------------------------------------

SwatchButton::SwatchButton(const Style &style_, QWidget *parent)
    : BaseButton(parent)
    , frameView(new KLayerView(this))
    , colorView(new KLayerView(this))
    , checkView(new KSymbolView(QStringLiteral("checkmark"), Qt::white, this))
    , style(style_)
{
    frameView->setAttribute(Qt::WA_TransparentForMouseEvents);
    colorView->setAttribute(Qt::WA_TransparentForMouseEvents);
    frameView->setCornerRadius(6);
    // A fully transparent border means neither hovered nor chosen; hoverEnter() tests for exactly
    // this.
    frameView->setBorder(2, Qt::transparent);
    colorView->setCornerRadius(4);
    checkView->hide();
    // Takes the firmware swatch out of keyboard and click focus. The row still gives it a
    // clickHandle like the others.
    if (style.kind == SwatchKind::Kind::firmware)
        setFocusPolicy(Qt::NoFocus);
    applyStyle();
}

void SwatchButton::applyStyle()
{
    switch (style.kind) {
    case SwatchKind::Kind::rainbow: {
        auto *fill = new RainbowFill(colorView);
        // Sized by hand, as colorView has no layout; 22 is the size resizeEvent() gives colorView.
        fill->setGeometry(0, 0, 22, 22);
        break;
    }
    case SwatchKind::Kind::firmware:
        colorView->setBackgroundColor(hex("#3A3A3A"));
        // Keeps a repeated call from adding a second gear.
        if (!m_gear) {
            m_gear = new KSymbolView(QStringLiteral("gearshape"), hex("#888888"), colorView);
            m_gear->setGeometry(3, 3, 16, 16);
        }
        break;
    case SwatchKind::Kind::solid:
        colorView->setBackgroundColor(style.color);
        break;
    }
}

void SwatchButton::setBorderColor(const QColor &color)
{
    frameView->setBorder(2, color);
}

// The border colour is also the swatch's state: transparent at rest, #4A4A4A while hovered,
// #80D5FF when chosen. No separate flag exists, so changing one of these colours affects the hover
// logic.
QColor SwatchButton::borderColor() const
{
    return frameView->borderColor();
}

// A chosen swatch already has a visible border and keeps it.
void SwatchButton::hoverEnter()
{
    if (borderColor().alpha() == 0)
        setBorderColor(hex("#4A4A4A"));
}

// Removes the hover colour and no other. If the swatch was clicked while hovered, mark() has made
// its border #80D5FF, and that has to stay when the mouse leaves.
void SwatchButton::hoverLeave()
{
    if (borderColor() == hex("#4A4A4A"))
        setBorderColor(Qt::transparent);
}

void SwatchButton::resizeEvent(QResizeEvent *event)
{
    BaseButton::resizeEvent(event);
    frameView->setGeometry(rect());
    // In a 28 by 28 swatch the colour starts at 3 and the check mark at 7, which centres both.
    colorView->setGeometry((width() - 22) / 2, (height() - 22) / 2, 22, 22);
    checkView->setGeometry((width() - 14) / 2, (height() - 14) / 2, 14, 14);
    // Keeps the check mark above the colour box and its rainbow fill.
    checkView->raise();
}

// The order is shared: kSwatchNames names these entries by position, and select(), mark() and
// selectedIndex use the same index. Adding or moving a preset means changing both lists.
QList<SwatchKind> STrevelColorSwatchRow::presetKinds()
{
    return {SwatchKind::firmware(),          SwatchKind::rainbow(),
            SwatchKind::solid(kSystemRed),   SwatchKind::solid(kSystemOrange),
            SwatchKind::solid(kSystemYellow), SwatchKind::solid(kSystemGreen),
            SwatchKind::solid(kSystemBlue),  SwatchKind::solid(kSystemPurple),
            SwatchKind::solid(Qt::white)};
}

STrevelColorSwatchRow::STrevelColorSwatchRow(QWidget *parent)
    : QWidget(parent)
    , kinds(presetKinds())
    , resetBtn(new STrevelCircleIconButton(QStringLiteral("arrow.counterclockwise"), this))
{
    for (int i = 0; i < kinds.size(); ++i) {
        auto *swatch = new SwatchButton(kinds[i], this);
        swatch->setAccessibleName(L(QString::fromUtf8(kSwatchNames[i])));
        // Clicks pass true and so report the colour, unlike the initial selection below.
        swatch->clickHandle = [this, i] { select(i, true); };
        swatchButtons.append(swatch);
    }
    resetBtn->setAccessibleName(L(QStringLiteral("重置颜色")));
    resetBtn->clickHandle = [this] {
        if (onResetColorTap)
            onResetColorTap();
    };
    // Marks the starting swatch without reporting it as a user's choice.
    select(selectedIndex, false);
}

// Visits each swatch, so the previous mark is cleared in the same pass. An index of -1 matches no
// swatch and leaves the row unmarked.
void STrevelColorSwatchRow::mark(int index)
{
    selectedIndex = index;
    for (int i = 0; i < swatchButtons.size(); ++i) {
        SwatchButton *s = swatchButtons[i];
        const bool chosen = i == index;
        s->setBorderColor(chosen ? hex("#80D5FF") : QColor(Qt::transparent));
        // The firmware swatch has its gear in the middle, so it shows the choice by its border
        // alone.
        s->checkView->setVisible(chosen && s->style.kind != SwatchKind::Kind::firmware);
    }
}

// Finds the swatch for a colour and marks it without calling onColorSelected, so showing a stored
// colour does not send it out again. Black marks the rainbow, mirroring what select() reports for
// it. The firmware swatch is never matched here.
void STrevelColorSwatchRow::showColour(const QColor &colour)
{
    // rgb() leaves out the alpha, so a half-transparent white still matches the white swatch.
    const QRgb rgb = colour.rgb();
    for (int i = 0; i < kinds.size(); ++i) {
        const SwatchKind &k = kinds[i];
        if ((k.kind == SwatchKind::Kind::solid && k.color.rgb() == rgb)
            || (k.kind == SwatchKind::Kind::rainbow && rgb == QColor(Qt::black).rgb()))
            return mark(i);
    }
    // A colour outside the presets clears the mark instead of leaving the previous one standing.
    mark(-1);
}

// Ignores an index out of range, so select(-1, ...) keeps the present mark, whereas mark(-1)
// clears it.
void STrevelColorSwatchRow::select(int index, bool notify)
{
    if (index < 0 || index >= swatchButtons.size())
        return;
    // The mark moves before anything is reported, and also when `notify` is false or no callback
    // is set.
    mark(index);
    if (!notify || !onColorSelected)
        return;
    const SwatchKind &kind = kinds[index];
    switch (kind.kind) {
    case SwatchKind::Kind::firmware:
        // Choosing the firmware swatch moves the mark but reports no colour.
        return;
    case SwatchKind::Kind::solid:
        onColorSelected(kind.color);
        return;
    case SwatchKind::Kind::rainbow:
        // The callback carries just a colour, so the rainbow goes out as black; showColour() turns
        // black back into the rainbow swatch.
        onColorSelected(QColor(Qt::black));
        return;
    }
}

void STrevelColorSwatchRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    int x = 0;
    for (SwatchButton *s : swatchButtons) {
        s->setGeometry(x, (height() - 28) / 2, 28, 28);
        // Swatches lie 38 apart, so the ninth starts at 304 and ends at 332.
        x += 28 + 10;
    }
    // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1. With
    // nine swatches this is 332 and the reset button starts at 348.
    const int lastRight = swatchButtons.isEmpty() ? 0 : swatchButtons.back()->geometry().right() + 1;
    resetBtn->setGeometry(lastRight + 16, (height() - 26) / 2, 26, 26);
}
