/*
 * Implements the value controls of a lighting editor: a self-painted slider, an up/down stepper, a
 * row joining the two with a number field, and a hue and saturation picker built from two rows.
 * Whichever part the user touches, the row takes the new integer, writes it into the other parts,
 * and then calls valueDidChange, valueCommitted or both. Writing to the parts from code does not
 * report back, which is what stops the three from triggering each other in a loop. The picker
 * listens to the rows' valueDidChange, stores the numbers and repaints the saturation bar when the
 * hue moves.
 */
#include "models/trevel/STrevelLightSliders.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The alpha is int(89.25) = 89 of 255; paintEvent() divides it further for each shadow layer.
const QColor kKnobShadow(0, 0, 0, int(0.35 * 255));

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Values beyond the int range become the
// nearest int limit, because converting an out-of-range double to int is undefined.
int roundHalfAwayFromZero(double v)
{
    const double r = std::round(v);
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

// Shows the text as given, so callers translate it first.
QLabel *trevelMakeLabel(const QString &text, int pixelSize, const QString &colorHex, QWidget *parent)
{
    auto *label = Kit::makeTitleLabel(parent, pixelSize);
    label->setText(text);
    Kit::setTextColor(label, colorFromHexString(colorHex));
    return label;
}

} // namespace

// --- STrevelGradientSlider ------------------------------------------------

STrevelGradientSlider::STrevelGradientSlider(QWidget *parent)
    : KAbstractSlider(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setContinuous(true);
}

// The 3 points are half of the default knobW of 6, so the knob stays inside the widget at both
// ends. At a width of 200 the centre travels from 3 to 197 and the knob covers 0 to 6 at the
// minimum. The inset is a literal: a wider knob needs it changed too.
QRectF STrevelGradientSlider::travelRect() const
{
    return QRectF(rect()).adjusted(3, 0, -3, 0);
}

QRectF STrevelGradientSlider::barRect() const
{
    const QRectF inner = travelRect();
    return QRectF(inner.left(), height() / 2.0 - barHeight / 2.0, inner.width(), barHeight);
}

// With a width of 200 and a fraction of 0.25 the centre is at 3 + 0.25 * 194 = 51.5.
double STrevelGradientSlider::knobCenterX() const
{
    const QRectF inner = travelRect();
    return inner.left() + fraction() * inner.width();
}

QRectF STrevelGradientSlider::knobRect() const
{
    const QRectF bar = barRect();
    return QRectF(knobCenterX() - knobW / 2.0, bar.center().y() - knobH / 2.0, knobW, knobH);
}

// The result has at least two entries whatever the style holds; paintEvent() relies on this when
// it divides by size() - 1.
QList<QColor> STrevelGradientSlider::drawnGradientColors() const
{
    if (style.colors.size() >= 2)
        return style.colors;
    if (style.colors.size() == 1)
        return {style.colors.front(), style.colors.front()};
    return {systemGrey(), systemGrey()};
}

void STrevelGradientSlider::paintEvent(QPaintEvent *)
{
    innerRect = travelRect();
    const QRectF bar = barRect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QPainterPath barShape;
    barShape.addRoundedRect(bar, 2, 2);
    const double knobX = knobCenterX();
    if (style.kind == Style::Kind::gradient) {
        const QList<QColor> colors = drawnGradientColors();
        QLinearGradient g(bar.topLeft(), bar.topRight());
        // Spreads the stops evenly from 0 to 1; 13 colours lie 1/12 apart.
        for (qsizetype i = 0; i < colors.size(); ++i)
            g.setColorAt(double(i) / double(colors.size() - 1), colors[i]);
        // The clip gives the gradient its rounded corners. It has to end with the restore, or it
        // would also cut off the focus ring and the knob's shadow, which reach past the bar.
        p.save();
        p.setClipPath(barShape);
        p.fillRect(bar, g);
        p.restore();
    } else {
        p.fillPath(barShape, colorFromHexString(QStringLiteral("#3A3A3A")));
        // The fill ends at the knob's centre, so its right end is hidden under the knob. At the
        // minimum the width is 0 and nothing is filled.
        const QRectF filled(bar.left(), bar.top(), qMax(0.0, knobX - bar.left()), barHeight);
        if (filled.width() > 0) {
            QPainterPath fill;
            fill.addRoundedRect(filled, 2, 2);
            p.fillPath(fill, colorFromHexString(QStringLiteral("#80D5FF")));
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(colorFromHexString(QStringLiteral("#80D5FF")), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(bar.adjusted(-1.5, -1.5, 1.5, 1.5), 3, 3);
        // Without this reset the shadow and knob below would be outlined in the ring's colour.
        p.setPen(Qt::NoPen);
    }
    // The knob with its soft shadow just below it.
    p.save();
    const QRectF knob = knobRect();
    // Two translucent layers imitate a blur, the larger and fainter first: a third of the shadow's
    // alpha grown by 2 points, then half of it grown by 1.
    for (int spread = 2; spread >= 1; --spread) {
        QColor c = kKnobShadow;
        c.setAlphaF(kKnobShadow.alphaF() / (spread + 1));
        p.setBrush(c);
        p.drawRoundedRect(knob.translated(0, 1).adjusted(-spread, -spread, spread, spread), 2 + spread, 2 + spread);
    }
    p.setBrush(Qt::white);
    p.drawRoundedRect(knob, 2, 2);
    p.restore();
}

// A left press arms the commit that mouseReleaseEvent() sends; a press of another button leaves it
// unarmed.
void STrevelGradientSlider::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    KAbstractSlider::mousePressEvent(event);
}

// The base class handles the release first, so the committed value is the final one. The commit
// follows a left press and release even if the value did not move.
void STrevelGradientSlider::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed && event->button() == Qt::LeftButton;
    KAbstractSlider::mouseReleaseEvent(event);
    if (!wasPressed)
        return;
    m_pressed = false;
    if (onValueCommitted)
        onValueCommitted(doubleValue());
}

// Works out a target, lets setDoubleValue() limit it to the range, and reports only if the value
// really moved. At 355 of 0 to 360, Page Up aims at 365, lands on 360 and reports; a second press
// does nothing.
void STrevelGradientSlider::keyPressEvent(QKeyEvent *event)
{
    double target = doubleValue();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        target -= 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        target += 1;
        break;
    case Qt::Key_PageDown:
        target -= 10;
        break;
    case Qt::Key_PageUp:
        target += 10;
        break;
    case Qt::Key_Home:
        target = minValue();
        break;
    case Qt::Key_End:
        target = maxValue();
        break;
    default:
        KAbstractSlider::keyPressEvent(event);
        return;
    }
    // Accepted even if the value turns out not to move, so that a key at an end of the range is
    // not passed on to the parent.
    event->accept();
    const double before = doubleValue();
    setDoubleValue(target);
    // A key that does not move the knob (Home at the minimum, an arrow at
    // an end) changes nothing and writes nothing.
    if (doubleValue() == before)
        return;
    // Change first, then commit, the same order as a drag and its release. In a number row this
    // brings the stepper and field up to date before the commit goes out.
    sliderValueChanged();
    if (onValueCommitted)
        onValueCommitted(doubleValue());
}

// paintEvent() draws the ring from hasFocus(), so gaining and losing the focus each need a
// repaint.
void STrevelGradientSlider::focusInEvent(QFocusEvent *event)
{
    KAbstractSlider::focusInEvent(event);
    update();
}

void STrevelGradientSlider::focusOutEvent(QFocusEvent *event)
{
    KAbstractSlider::focusOutEvent(event);
    update();
}

// --- STrevelStepper -------------------------------------------------------

STrevelStepper::STrevelStepper(int minimum, int maximum, int value, QWidget *parent)
    : QWidget(parent)
    , m_min(minimum)
    , m_max(qMax(minimum, maximum))
    , m_value(qBound(m_min, value, m_max))
{
    // The initialisers raise a maximum below the minimum up to it, so qBound() gets ordered limits
    // here and later: 5 and 3 become the range 5 to 5.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(L(QStringLiteral("数值增减")));
}

// Does not run `action`; the row uses this to mirror the slider without causing a stepperChanged()
// call.
void STrevelStepper::setValue(int v)
{
    m_value = qBound(m_min, v, m_max);
    update();
}

void STrevelStepper::increment()
{
    step(+1);
}

void STrevelStepper::decrement()
{
    step(-1);
}

void STrevelStepper::step(int delta)
{
    // Added in 64 bits so that a step at the largest or smallest int is clamped instead of
    // overflowing.
    const qint64 next = qint64(m_value) + delta;
    m_value = int(qBound(qint64(m_min), next, qint64(m_max)));
    update();
    // `action` carries no argument and its receiver reads value(), so the new value has to be
    // stored before this call.
    if (action)
        action();
}

void STrevelStepper::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The arrow colour is the stepper's whole focus mark; no ring is drawn.
    const QColor arrow = colorFromHexString(hasFocus() ? QStringLiteral("#80D5FF") : QStringLiteral("#BBBBBB"));
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    const double w = width();
    const double h = height();
    // At 13 by 22 the arrows are 8 wide and 4 high: the upper runs from y 9 to its tip at 5, the
    // lower from 13 to 17.
    const double aw = qMin(w - 2, 8.0);
    const double ah = aw / 2;
    const double cx = w / 2;
    const double upY = h / 2 - 2;
    const double downY = h / 2 + 2;
    const QPointF up[] = {{cx - aw / 2, upY}, {cx + aw / 2, upY}, {cx, upY - ah}};
    const QPointF down[] = {{cx - aw / 2, downY}, {cx + aw / 2, downY}, {cx, downY + ah}};
    p.drawPolygon(up, 3);
    p.drawPolygon(down, 3);
}

void STrevelStepper::mousePressEvent(QMouseEvent *event)
{
    // Accepted before the button is checked, so clicks of other buttons also stop here.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (event->position().y() < height() / 2.0)
        increment();
    else
        decrement();
}

// Auto-repeat is not filtered: holding a key keeps stepping and runs `action` for each repeat.
void STrevelStepper::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up) {
        event->accept();
        increment();
    } else if (event->key() == Qt::Key_Down) {
        event->accept();
        decrement();
    } else {
        QWidget::keyPressEvent(event);
    }
}

// --- STrevelSliderWithNumber ----------------------------------------------

STrevelSliderWithNumber::STrevelSliderWithNumber(const QString &title, int minValue, int maxValue, int value,
                                                 bool showTitle_, const QString &valueSuffix_, QWidget *parent)
    : QWidget(parent)
    , titleLabel(trevelMakeLabel(L(title), 14, QStringLiteral("#BBBBBB"), this))
    , slider(new STrevelGradientSlider(this))
    , numberField(new QLineEdit(this))
    , stepper(nullptr)
    , fieldBg(new KLayerView(this))
    , valueSuffix(valueSuffix_)
    , showTitle(showTitle_)
{
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A hidden title still holds the text from which the slider takes its accessible name.
    titleLabel->setVisible(showTitle);

    // The range comes before the value, which would otherwise be limited by the slider's previous
    // range.
    slider->setRange(minValue, maxValue);
    slider->setDoubleValue(value);
    slider->setAccessibleName(titleLabel->text());
    // Hooked up after the first value is set: sliderMoved() uses the stepper, which is still null
    // at this point.
    slider->onValueChanged = [this](double) { sliderMoved(); };
    slider->onValueCommitted = [this](double) { sliderCommitted(); };

    fieldBg->setBackgroundColor(colorFromHexString(QStringLiteral("#2B2B2B")));
    fieldBg->setCornerRadius(4);

    // The field was created before fieldBg and so starts as a child of the row. Moving it into the
    // box makes its coordinates relative to the box, as resizeEvent() expects.
    numberField->setParent(fieldBg);
    numberField->setFrame(false);
    numberField->setAlignment(Qt::AlignCenter);
    numberField->setFont(Kit::systemFont(13));
    numberField->setAttribute(Qt::WA_MacShowFocusRect, false);
    numberField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
    // Captures the untranslated key so that the text can be looked up again on each run. A row
    // without a title gives its field a generic accessible name.
    KeyboardLightParts::keepRelabelled(this, [this, title] {
        titleLabel->setText(L(title));
        slider->setAccessibleName(titleLabel->text());
        numberField->setAccessibleName(title.isEmpty() ? L(QStringLiteral("数值")) : titleLabel->text());
    });
    numberField->setText(textFor(int(slider->doubleValue())));
    // textEdited comes from the user's typing and not from setText(), so the writes in setValue()
    // and sliderMoved() do not come back here as input.
    connect(numberField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    connect(numberField, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });

    // Takes its limits from the slider so that both clamp to the same range.
    stepper = new STrevelStepper(int(slider->minValue()), int(slider->maxValue()), int(slider->doubleValue()), fieldBg);
    stepper->action = [this] { stepperChanged(); };

    // Tab order: slider, number, stepper.
    setTabOrder(slider, numberField);
    setTabOrder(numberField, stepper);
}

// The children are deleted by the QWidget base destructor, when the callbacks and valueSuffix no
// longer exist.
STrevelSliderWithNumber::~STrevelSliderWithNumber()
{
    // A field that has the focus ends its editing while it is torn down;
    // by then this row is gone.
    numberField->disconnect(this);
}

// A drag can leave the slider between integers: at 41.5 the row shows and reports 42 while the
// slider keeps 41.5.
int STrevelSliderWithNumber::roundedValue() const
{
    return roundHalfAwayFromZero(slider->doubleValue());
}

// Sends the number through the slider and reads it back, so its clamping applies to every part:
// 400 in a 0 to 360 row shows 360. Text the user is typing is replaced.
void STrevelSliderWithNumber::setValue(int v)
{
    slider->setDoubleValue(v);
    const int shown = roundedValue();
    stepper->setValue(shown);
    numberField->setText(textFor(shown));
}

// With the suffix "°" and the range 0 to 360, "279°" and "279" give 279 and "+400" gives 360,
// while "°", "-" and "3.5" give nothing.
std::optional<int> STrevelSliderWithNumber::parseFieldText(const QString &text) const
{
    QString rest = text;
    if (!valueSuffix.isEmpty())
        rest.remove(valueSuffix);
    if (rest.isEmpty())
        return std::nullopt;
    static const QRegularExpression kInteger(QStringLiteral("^[+-]?[0-9]+$"));
    if (!kInteger.match(rest).hasMatch())
        return std::nullopt;
    // Fails for digits that do not fit 64 bits, so a 20-digit 99999999999999999999 counts as no
    // number, while 9999999999 is clamped to the maximum.
    bool ok = false;
    const qlonglong n = rest.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Uses the whole numbers inside the range: 0.5 to 9.5 allows 1 to 9. The qMax() keeps the
    // limits ordered if the range contains no integer.
    const qlonglong lo = qlonglong(std::ceil(slider->minValue()));
    const qlonglong hi = qMax(lo, qlonglong(std::floor(slider->maxValue())));
    return int(qBound(lo, n, hi));
}

// Leaves the slider's own fractional value alone; snapping it to the integer here would make the
// knob jump during a drag.
void STrevelSliderWithNumber::sliderMoved()
{
    const int v = roundedValue();
    stepper->setValue(v);
    numberField->setText(textFor(v));
    if (valueDidChange)
        valueDidChange(v);
}

void STrevelSliderWithNumber::sliderCommitted()
{
    if (valueCommitted)
        valueCommitted(roundedValue());
}

// Steps from the rounded number, not the slider's fraction: with the slider at 41.6 the stepper
// holds 42, and one click up sets all three parts to 43.
void STrevelSliderWithNumber::stepperChanged()
{
    const int v = stepper->value();
    slider->setDoubleValue(v);
    numberField->setText(textFor(v));
    if (valueDidChange)
        valueDidChange(v);
    if (valueCommitted)
        valueCommitted(v);
}

// Does not touch the field, so the cursor and half-typed text survive. Typing 400 in a 0 to 360
// row reports 360 while the field still reads 400. Text that is no number leaves the last value in
// place and reports nothing.
void STrevelSliderWithNumber::controlTextDidChange()
{
    const std::optional<int> v = parseFieldText(numberField->text());
    if (!v)
        return;
    slider->setDoubleValue(*v);
    stepper->setValue(*v);
    if (valueDidChange)
        valueDidChange(*v);
}

// Falls back to the slider's value for unusable text and rewrites the field with its suffix: "abc"
// typed over 120 in the hue row becomes "120°". It commits even if nothing changed, and leaves
// valueDidChange to the typing that came before.
void STrevelSliderWithNumber::controlTextDidEndEditing()
{
    const int v = parseFieldText(numberField->text()).value_or(roundedValue());
    setValue(v);
    if (valueCommitted)
        valueCommitted(roundedValue());
}

void STrevelSliderWithNumber::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // 44 points unless the language needs more.
    const int titleW = showTitle ? qMax(44, titleLabel->sizeHint().width()) : 0;
    const int titleH = titleLabel->sizeHint().height();
    titleLabel->setGeometry(0, (h - titleH) / 2, titleW, titleH);
    // The number box is fixed to the right edge and the slider takes what is left. At 320 by 44
    // without a title the box starts at x 254 and the slider is 254 - 12 = 242 wide.
    fieldBg->setGeometry(w - 66, (h - 26) / 2, 66, 26);
    const int sliderH = int(knobHeight);
    const int sliderLeft = showTitle ? titleW + 10 : 0;
    slider->setGeometry(sliderLeft, (h - sliderH) / 2, qMax(0, fieldBg->x() - 12 - sliderLeft), sliderH);
    const int stepperW = 13;
    const int stepperH = 22;
    // These coordinates are inside the 66 by 26 box: the stepper is at x 49 and the field spans 8
    // to 47.
    stepper->setGeometry(66 - 4 - stepperW, (26 - stepperH) / 2, stepperW, stepperH);
    const int fieldH = 20;
    numberField->setGeometry(8, (26 - fieldH) / 2, qMax(0, stepper->x() - 2 - 8), fieldH);
}

// --- STrevelColorPickerSliders --------------------------------------------

STrevelColorPickerSliders::STrevelColorPickerSliders(QWidget *parent)
    : QWidget(parent)
    , hueLabel(trevelMakeLabel(L(QStringLiteral("色调")), 14, QStringLiteral("#BBBBBB"), this))
    , satLabel(trevelMakeLabel(L(QStringLiteral("饱和度")), 14, QStringLiteral("#BBBBBB"), this))
    , hueRow(new STrevelSliderWithNumber(QStringLiteral("色调"), 0, 360, 279, false, QStringLiteral("°"), this))
    , satRow(new STrevelSliderWithNumber(QStringLiteral("饱和度"), 0, 100, 80, false, QString(), this))
{
    KeyboardLightParts::keepRelabelled(this, [this] {
        hueLabel->setText(L(QStringLiteral("色调")));
        satLabel->setText(L(QStringLiteral("饱和度")));
    });
    hueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    satLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hueRow->slider->style = STrevelGradientSlider::Style::gradient(hueGradientColors());
    // The new hue is stored first because updateSaturationGradient() reads it, and the owner is
    // told last, when the picker is up to date. A row's setValue() does not come through here, so
    // code that sets the hue row must also set `hue` and refresh the gradient.
    hueRow->valueDidChange = [this](int v) {
        hue = v;
        updateSaturationGradient();
        if (hueDidChange)
            hueDidChange(hue);
    };
    satRow->valueDidChange = [this](int v) {
        saturation = v;
        if (saturationDidChange)
            saturationDidChange(v);
    };
    updateSaturationGradient();
}

// The modulo turns step 12 back into hue 0, so the bar ends in the red it starts with. Stops 30
// degrees apart suffice, as at full saturation the RGB channels change linearly between them.
QList<QColor> STrevelColorPickerSliders::hueGradientColors()
{
    QList<QColor> colors;
    for (int i = 0; i <= 12; ++i)
        colors.append(QColor::fromHsvF(float(i % 12) / 12.0f, 1.0f, 1.0f, 1.0f).toRgb());
    return colors;
}

void STrevelColorPickerSliders::updateSaturationGradient()
{
    // 360 wraps to 0 and gives the same red; 279 gives 0.775.
    const double h = std::fmod(qBound(0.0, hue, 360.0), 360.0) / 360.0;
    satRow->slider->style = STrevelGradientSlider::Style::gradient(
        {QColor(Qt::white), QColor::fromHsvF(float(h), 1.0f, 1.0f, 1.0f).toRgb()});
    satRow->slider->update();
}

void STrevelColorPickerSliders::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rows are centred on their labels; the hue row's top is the
    // view's top so that nothing of it is cut off. The labels are 50 points
    // wide unless a language needs more.
    const int labelW = qMax(50, qMax(hueLabel->sizeHint().width(), satLabel->sizeHint().width()) + 4);
    const int labelH = 20;
    const int rowH = 30;
    const int rowW = qMax(0, width() - labelW);
    hueRow->setGeometry(labelW, 0, rowW, rowH);
    hueLabel->setGeometry(0, (rowH - labelH) / 2, labelW, labelH);
    // The saturation label starts at 46 and its taller row at 46 - 5 = 41, so the row ends at 71,
    // the height in sizeHint().
    const int satLabelTop = rowH + 16;
    satLabel->setGeometry(0, satLabelTop, labelW, labelH);
    satRow->setGeometry(labelW, satLabelTop + (labelH - rowH) / 2, rowW, rowH);
}
