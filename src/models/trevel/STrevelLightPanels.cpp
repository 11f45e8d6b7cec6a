/*
 * Builds the panels of the lighting page from smaller controls and places their children by hand
 * in each resizeEvent. Input travels upwards: a child's click handler changes the look of its own
 * control first and then calls a std::function that the owner may leave unset. Translated texts
 * are set inside keepRelabelled callbacks, so a text added outside one would not be renewed there.
 * Nothing here stores or sends lighting settings; the panels hand out their child controls through
 * accessors for the owner to connect.
 */
#include "models/trevel/STrevelLightPanels.h"

#include <algorithm>

#include "kit/ColorUtils.h"
#include "kit/BaseButton.h"
#include "kit/KSymbolView.h"
#include "models/trevel/STrevelLightControls.h"
#include "models/trevel/STrevelLightEffects.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/STrevelLightToolbar.h"
#include "models/trevel/STrevelLightKeyLayout.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "platform/Localizer.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>

namespace {

const QString chosenText = QStringLiteral("#FFFFFF");
const QString otherText = QStringLiteral("#999999");

} // namespace

// --- STrevelSegmentedControl ----------------------------------------------------------

STrevelSegmentedControl::STrevelSegmentedControl(const QStringList &titles, QWidget *parent)
    : KLayerView(parent), m_titles(titles)
{
    setBackgroundColor(colorFromHexString(QStringLiteral("#2B2B2B")));
    setCornerRadius(6);
    // Created before the buttons, so it is stacked beneath them and their labels stay readable on
    // top of it.
    m_highlight = new KLayerView(this);
    m_highlight->setBackgroundColor(colorFromHexString(QStringLiteral("#4A4A4A")));
    m_highlight->setCornerRadius(4);
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The click handlers hold a QPointer, which turns null when the control is destroyed, so a
    // late call does nothing.
    QPointer<STrevelSegmentedControl> self(this);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new BaseButton(this);
        const QString text = L(titles.at(i));
        button->setAccessibleName(text);
        auto *label = Kit::makeTitleLabel(button, 13);
        label->setText(text);
        Kit::pinToEdges(label, button);
        button->clickHandle = [self, i] {
            if (self)
                self->select(i);
        };
        m_buttons.append(button);
        m_labels.append(label);
    }
    KeyboardLightParts::keepRelabelled(this, [this] {
        for (int i = 0; i < m_titles.size(); ++i) {
            m_labels.at(i)->setText(L(m_titles.at(i)));
            m_buttons.at(i)->setAccessibleName(L(m_titles.at(i)));
        }
        // The accessible description of the chosen segment is translated too, so new labels alone
        // are not enough.
        restyle();
    });
}

// The choice is also written to the accessible description, since a screen reader cannot tell it
// from the text colour.
void STrevelSegmentedControl::restyle()
{
    for (int i = 0; i < m_labels.size(); ++i)
        Kit::setTextColor(m_labels.at(i), colorFromHexString(i == m_selected ? chosenText : otherText));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setAccessibleDescription(i == m_selected ? L(QStringLiteral("已选中")) : QString());
}

void STrevelSegmentedControl::select(int index)
{
    // Segment 0 counts as chosen from the start, so select(0) on a new control reports nothing.
    if (index == m_selected || index < 0 || index >= m_titles.size())
        return;
    // The new choice is stored before the callback, so selectedIndex() is already up to date
    // inside it.
    showSelected(index);
    if (onSelected)
        onSelected(index);
}

// Unlike select(), this accepts the index that is already chosen and then just repeats the styling
// and the highlight's placement.
void STrevelSegmentedControl::showSelected(int index)
{
    if (index < 0 || index >= m_titles.size())
        return;
    m_selected = index;
    restyle();
    updateHighlight();
}

// At width 300 with three segments, index 1 gives w = 100 and a highlight from x 102, 96 wide: 2
// clear of the segment on each side. No titles give an empty rectangle, which avoids dividing by
// zero.
QRect STrevelSegmentedControl::highlightFrame() const
{
    const int n = int(m_titles.size());
    if (n == 0)
        return {};
    const double w = double(width()) / n;
    return QRectF(w * m_selected + 2, 2, w - 4, height() - 4).toRect();
}

void STrevelSegmentedControl::updateHighlight()
{
    if (m_titles.isEmpty())
        return;
    m_highlight->setGeometry(highlightFrame());
}

void STrevelSegmentedControl::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    const int n = int(m_buttons.size());
    // Both edges come from the full width, so rounding leaves no gap between neighbours: width 100
    // in three parts gives the edges 0, 33, 66 and 100, and the last button takes the spare pixel.
    for (int i = 0; i < n; ++i) {
        const int left = width() * i / n;
        const int right = width() * (i + 1) / n;
        m_buttons.at(i)->setGeometry(left, 0, right - left, height());
    }
    updateHighlight();
}

// --- STrevelStepRow -------------------------------------------------------------------

STrevelStepRow::STrevelStepRow(const QString &index, const QString &desc, const QString &iconName, QWidget *parent)
    : KLayerView(parent)
{
    setBackgroundColor(colorFromHexString(QStringLiteral("#242424")));
    setCornerRadius(8);
    m_index = new QLabel(this);
    m_index->setFont(Kit::systemFont(15, QFont::Medium));
    Kit::setTextColor(m_index, Qt::white);
    m_desc = new QLabel(this);
    m_desc->setFont(Kit::systemFont(12));
    // #939393 on the card's #242424 reads at more than 4.5:1.
    Kit::setTextColor(m_desc, colorFromHexString(QStringLiteral("#939393")));
    m_icon = new KSymbolView(iconName, colorFromHexString(QStringLiteral("#BBBBBB")), this);
    // The keys are captured by value because the callback outlives the constructor's arguments.
    // Both labels are filled before the accessible name, which is put together from their
    // translated texts.
    KeyboardLightParts::keepRelabelled(this, [this, index, desc] {
        m_index->setText(L(index));
        m_desc->setText(L(desc));
        setAccessibleName(m_index->text() + QLatin1Char(' ') + m_desc->text());
    });
}

// onClick fires on the press, not the release, and for whichever mouse button was used.
void STrevelStepRow::mousePressEvent(QMouseEvent *event)
{
    KLayerView::mousePressEvent(event);
    if (onClick)
        onClick();
}

void STrevelStepRow::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    const QSize index = m_index->sizeHint();
    // The 54 kept free on the right is the 14 margin, the 26 icon and a 14 gap. On a row 300 wide
    // the text is 232 wide and ends at 246, and the icon starts at 260.
    m_index->setGeometry(14, 16, std::max(0, width() - 14 - 54), index.height());
    m_desc->setGeometry(14, 16 + index.height() + 6, std::max(0, width() - 14 - 54), m_desc->sizeHint().height());
    m_icon->setGeometry(width() - 14 - 26, (height() - 26) / 2, 26, 26);
}

// --- STrevelKeyboardLayout ------------------------------------------------------------

STrevelKeyboardLayout::STrevelKeyboardLayout(QWidget *parent) : KLayerView(parent)
{
    setBackgroundColor(colorFromHexString(QStringLiteral("#1A1A1A")));
    setCornerRadius(8);
    KeyboardLightParts::keepRelabelled(this, [this] { setAccessibleName(L(QStringLiteral("键盘灯光示意图"))); });
    buildKeys();
}

QRectF STrevelKeyboardLayout::keyFrame(int index)
{
    const auto &keys = STrevelLightKeys::layout();
    if (index < 0 || index >= int(keys.size()))
        return {};
    const STrevelLightKeyEntry &k = keys[std::size_t(index)];
    // A key starts where the keys before it in its row end, 3 apart.
    double unitsBefore = 0;
    // index - k.column is the first key of the row, which holds because the table lists each row's
    // keys together and in column order.
    for (int i = index - k.column; i < index; ++i)
        unitsBefore += keys[std::size_t(i)].units;
    return QRectF(16 + 39 * unitsBefore, 12 + 31 * k.row, 36 * k.units + 3 * (k.units - 1), 28);
}

// Runs once, from the constructor. Caps are appended in table order, so a cap's position in m_keys
// is its key index, which handleKeyClick() relies on.
void STrevelKeyboardLayout::buildKeys()
{
    QPointer<STrevelKeyboardLayout> self(this);
    const auto &layout = STrevelLightKeys::layout();
    for (int i = 0; i < int(layout.size()); ++i) {
        auto *key = new STrevelKeyboardKey(this);
        key->keyLabel = layout[std::size_t(i)].text();
        key->label->setText(key->keyLabel);
        key->setAccessibleName(key->keyLabel);
        key->onClick = [self, key] {
            if (self)
                self->handleKeyClick(key);
        };
        m_keys.append(key);
        // Fractional widths are kept to the pixel they start and end in.
        const QRectF f = keyFrame(i);
        // QRect takes its bottom right corner as inclusive, hence the - 1. "Tab" spans 16 to 71.5
        // and becomes pixels 16 to 71, and "Q" starts at 74.5 and becomes 75, so the gap stays 3.
        key->setGeometry(QRect(QPoint(qRound(f.left()), qRound(f.top())),
                               QPoint(qRound(f.right()) - 1, qRound(f.bottom()) - 1)));
        // A legend keeps 2 clear of its cap's edges, in a smaller type if
        // it must ("Pg Dn", "SUP-B" on one-unit caps).
        QFont font = key->label->font();
        // This needs the cap's final width, so it comes after setGeometry. It stops at 8 pixels
        // even if the legend is still too wide, and a font set in points, whose pixelSize() is -1,
        // is left as it is.
        while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(key->keyLabel) > key->width() - 4)
            font.setPixelSize(font.pixelSize() - 1);
        key->label->setFont(font);
        key->updateAppearance();
    }
}

// The cap is toggled before the report, so the owner can read its new isSelected; the callback
// itself carries only the index. A cap that is not in m_keys is toggled but not reported.
void STrevelKeyboardLayout::handleKeyClick(STrevelKeyboardKey *key)
{
    key->isSelected = !key->isSelected;
    key->updateAppearance();
    const int index = int(m_keys.indexOf(key));
    if (index >= 0 && onKeyClicked)
        onKeyClicked(index);
}

// --- STrevelBasicModePanel ------------------------------------------------------------

STrevelBasicModePanel::STrevelBasicModePanel(QWidget *parent)
    : QWidget(parent), m_swatches(new STrevelColorSwatchRow(this)), m_grid(new STrevelEffectButtonGrid(this))
{
}

// The swatches take the top 32, then come a gap of 16, the grid and a bottom margin of 16. At 792
// by 292 the grid gets 760 by 228, just enough for its three rows without scrolling. The max calls
// keep a very small panel from giving negative sizes.
void STrevelBasicModePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_swatches->setGeometry(16, 0, std::max(0, width() - 32), 32);
    m_grid->setGeometry(16, 32 + 16, std::max(0, width() - 32), std::max(0, height() - 32 - 16 - 16));
}

// --- STrevelCustomModePanel -----------------------------------------------------------

STrevelCustomModePanel::STrevelCustomModePanel(QWidget *parent)
    : QWidget(parent)
    , m_picker(new STrevelColorPickerSliders(this))
    , m_step1(new STrevelStepRow(QStringLiteral("步骤一"), QStringLiteral("在上方示意图中选择按键"),
                                 QStringLiteral("cursorarrow.rays"), this))
    , m_step2(new STrevelStepRow(QStringLiteral("步骤二"), QStringLiteral("在右侧调整你所需的颜色"),
                                 QStringLiteral("paintpalette"), this))
    , m_hint(new QLabel(this))
    , m_sub(new QLabel(this))
    , m_preview(new KLayerView(this))
{
    m_hint->setFont(Kit::systemFont(13));
    Kit::setTextColor(m_hint, Qt::white);
    m_sub->setFont(Kit::systemFont(11));
    Kit::setTextColor(m_sub, colorFromHexString(QStringLiteral("#939393")));
    m_preview->setCornerRadius(4);
    // The system teal.
    m_preview->setBackgroundColor(QColor(48, 176, 199));
    KeyboardLightParts::keepRelabelled(this, [this] {
        m_hint->setText(L(QStringLiteral("此颜色将会应用在每个配置中")));
        m_sub->setText(L(QStringLiteral("仅支持按键常亮")));
        m_preview->setAccessibleName(L(QStringLiteral("所选颜色")));
    });
    QPointer<STrevelCustomModePanel> self(this);
    // onKeySelected is looked up at the click, so the owner can set it after construction. The
    // second step gets no handler here.
    m_step1->onClick = [self] {
        if (self && self->onKeySelected)
            self->onKeySelected(0);
    };
}

void STrevelCustomModePanel::setPreviewColour(const QColor &colour)
{
    m_preview->setBackgroundColor(colour);
}

// The steps keep a fixed column of 300 and the rest starts at 320. The text heights come from the
// size hints, so the picker moves down when a font is taller.
void STrevelCustomModePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_step1->setGeometry(0, 0, 300, 72);
    m_step2->setGeometry(0, 72 + 14, 300, 72);
    const int left = 300 + 20;
    const int hintHeight = m_hint->sizeHint().height();
    // Centres the 22-point square on the hint's line: a hint 18 high has its middle at 2 + 9 = 11,
    // so the square starts at y 0. The hint's width below stops 8 short of it.
    m_preview->setGeometry(width() - 22, 2 + hintHeight / 2 - 11, 22, 22);
    m_hint->setGeometry(left, 2, std::max(0, width() - 22 - 8 - left), hintHeight);
    const int subTop = 2 + hintHeight + 4;
    const int subHeight = m_sub->sizeHint().height();
    m_sub->setGeometry(left, subTop, std::max(0, width() - left), subHeight);
    m_picker->setGeometry(left, subTop + subHeight + 16, std::max(0, width() - left), 128);
}

// --- STrevelPlaceholderToggleRow ------------------------------------------------------

STrevelPlaceholderToggleRow::STrevelPlaceholderToggleRow(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_toggle(new STrevelToggleSwitch(this))
{
    m_title->setFont(Kit::systemFont(13));
    Kit::setTextColor(m_title, colorFromHexString(QStringLiteral("#BBBBBB")));
    KeyboardLightParts::keepRelabelled(this, [this, title] {
        m_title->setText(L(title));
        // The switch has no text of its own, so it takes the translated caption as its accessible
        // name.
        m_toggle->setAccessibleName(m_title->text());
    });
}

void STrevelPlaceholderToggleRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = m_title->sizeHint().height();
    // The caption stops 4 before the switch, which keeps its 44 by 24 at the right edge whatever
    // the row's width.
    m_title->setGeometry(0, (height() - h) / 2, std::max(0, width() - 44 - 4), h);
    m_toggle->setGeometry(width() - 44, (height() - 24) / 2, 44, 24);
}

// --- STrevelLightRightPanel -----------------------------------------------------------

STrevelLightRightPanel::STrevelLightRightPanel(QWidget *parent)
    : KLayerView(parent)
    , m_brightness(new STrevelSliderWithNumber(QStringLiteral("亮度"), 0, 100, 80, true, QString(), this))
    , m_speed(new STrevelSliderWithNumber(QStringLiteral("速度"), 0, 100, 80, true, QString(), this))
    , m_upper(new STrevelPlaceholderToggleRow(QStringLiteral("上灯位"), this))
    , m_lower(new STrevelPlaceholderToggleRow(QStringLiteral("下灯位"), this))
    , m_directionLabel(new QLabel(this))
    , m_direction(new STrevelDirectionButtons(this))
{
    setBackgroundColor(colorFromHexString(QStringLiteral("#1B1B1B")));
    setCornerRadius(10);
    m_directionLabel->setFont(Kit::systemFont(13));
    Kit::setTextColor(m_directionLabel, colorFromHexString(QStringLiteral("#BBBBBB")));
    KeyboardLightParts::keepRelabelled(this, [this] {
        m_directionLabel->setText(L(QStringLiteral("方向")));
        // The label's width places the buttons beside it.
        QResizeEvent again(size(), size());
        // The panel's own size has not changed, so Qt would send no resize event; calling the
        // handler directly moves the buttons to the new label width. It places all the children,
        // so they must exist before this callback can run.
        resizeEvent(&again);
    });
}

void STrevelLightRightPanel::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    const int inner = std::max(0, width() - 32);
    // The gaps between the rows (18, 16, 20, 12, 20 and 12 below the last)
    // close up evenly on a short page, down to a third of their size. The
    // two light toggles take a row each, their titles at the left and their
    // switches at the right, as the sliders above them.
    constexpr int gaps = 18 + 16 + 20 + 12 + 20 + 12;
    constexpr int rows = 44 + 44 + 24 + 24 + 30;
    // The rows need 166 and the full gaps 98, so nothing shrinks from height 264 up. At 220 the
    // room is 54, and gap(18) becomes 18 * 54 / 98 = 9. Below 198 the room stays at 32, so the
    // rows stop moving up and the last one can pass the bottom edge.
    const int room = std::clamp(height() - rows, gaps / 3, gaps);
    // Multiplying before dividing keeps the proportion in whole numbers. Each gap is rounded down,
    // so together they never exceed room.
    const auto gap = [room](int g) { return g * room / gaps; };
    const int speedTop = gap(18) + 44 + gap(16);
    m_brightness->setGeometry(16, gap(18), inner, 44);
    m_speed->setGeometry(16, speedTop, inner, 44);
    const int upperTop = speedTop + 44 + gap(20);
    m_upper->setGeometry(16, upperTop, inner, 24);
    const int lowerTop = upperTop + 24 + gap(12);
    m_lower->setGeometry(16, lowerTop, inner, 24);
    const int directionTop = lowerTop + 24 + gap(20);
    const int labelWidth = m_directionLabel->sizeHint().width();
    m_directionLabel->setGeometry(16, directionTop, labelWidth, 28);
    // directionTop + 14 is the middle of the 28-high label, and 16 is half the buttons' height, so
    // the two are centred on one line.
    m_direction->setGeometry(16 + labelWidth + 16, directionTop + 14 - 16, 88, 32);
}
