/*
 * Implements sliders that share one value model and input handling but draw themselves
 * differently. KAbstractSlider holds the range and value, turns pointer positions into values
 * through travelRect(), and notifies listeners after user input; the value and range setters
 * change things silently. Subclasses supply the travel and knob geometry and paint from
 * fraction(), so the drawn geometry and the input geometry have to be changed together.
 * KVerticalSlider also takes mouse events from its parent, to widen the area where it can be
 * grabbed.
 */
#include "kit/KSliders.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

// --- KGradient ------------------------------------------------------------

QColor KGradient::colorAt(double location) const
{
    // Stops are evenly spaced. With three colours, location 0.75 gives position 1.5, so the result
    // is halfway between the second and the third.
    if (m_colors.isEmpty())
        return Qt::white;
    if (m_colors.size() == 1)
        return m_colors.first();
    const double loc = std::isnan(location) ? 0.0 : qBound(0.0, location, 1.0);
    const double pos = loc * double(m_colors.size() - 1);
    // The cap keeps i + 1 inside the list: with five colours, location 1 gives position 4, i
    // becomes 3 and t becomes 1, which is exactly the last colour.
    const int i = qMin(int(pos), int(m_colors.size()) - 2);
    const double t = pos - i;
    const QColor a = m_colors[i].toRgb(), b = m_colors[i + 1].toRgb();
    auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

QLinearGradient KGradient::linear(QPointF from, QPointF to) const
{
    QLinearGradient g(from, to);
    // A single colour is set at both ends, since the spacing below would divide by zero.
    if (m_colors.size() == 1) {
        g.setColorAt(0, m_colors.first());
        g.setColorAt(1, m_colors.first());
    } else {
        for (qsizetype i = 0; i < m_colors.size(); ++i)
            g.setColorAt(double(i) / double(m_colors.size() - 1), m_colors[i]);
    }
    return g;
}

KGradient blueBrightnessRamp()
{
    // Hue and saturation stay fixed while the HSV value rises from 0 to 1 in 101 stops, so stop 0
    // is black, stop 100 is full blue and the index reads as a percentage.
    const QColor blue = QColor(Qt::blue).toHsv();
    QList<QColor> colors;
    colors.reserve(101);
    for (int i = 0; i <= 100; ++i)
        colors.append(QColor::fromHsvF(blue.hsvHueF(), blue.hsvSaturationF(), float(i) / 100.0f,
                                       blue.alphaF()));
    return KGradient(colors);
}

namespace {

QPainterPath roundedPath(const QRectF &r, double radius)
{
    QPainterPath path;
    // The radius is limited to half the shorter side, and to 0 when a small widget's insets have
    // turned the rectangle's size negative.
    const double rr = qMax(0.0, qMin(radius, qMin(r.width(), r.height()) / 2.0));
    path.addRoundedRect(r, rr, rr);
    return path;
}

// Horizontal (left to right) or upward (bottom to top) fill of `path`.
void fillGradient(QPainter &p, const QPainterPath &path, const KGradient &g, bool upward)
{
    if (!g.isValid())
        return;
    // The gradient spans the path's own bounds, so its first and last colours fall on the ends of
    // the bar and not on those of the widget.
    const QRectF r = path.boundingRect();
    const QLinearGradient lin = upward ? g.linear(r.bottomLeft(), r.topLeft())
                                       : g.linear(r.topLeft(), r.topRight());
    p.fillPath(path, lin);
}

// The gradient location a knob takes its colour from: value / maximum,
// computed in single precision. An empty or broken ratio (maximum 0) reads
// as 0 instead of dividing by zero.
double knobLocation(float value, double maxValue)
{
    // The minimum plays no part here: 75 in a range of 50 to 100 gives 0.75, while fraction()
    // gives 0.5.
    const float loc = value / float(maxValue);
    if (!std::isfinite(loc))
        return 0.0;
    return qBound(0.0, double(loc), 1.0);
}

QColor shadowColor()
{
    return QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.3f);
}

// The keyboard focus mark, the same blue as the buttons': an outline along
// the inside of `r`, so that it shows however tight the slider is placed.
void drawFocusOutline(QPainter &p, const QRectF &r, double radius)
{
    const double w = 1.5;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x40, 0xA0, 0xFF), w));
    // Half the pen width is taken off each side, so the whole stroke lies within the rectangle.
    const QRectF in = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    const double rr = qMax(0.0, qMin(radius, qMin(in.width(), in.height()) / 2.0));
    p.drawRoundedRect(in, rr, rr);
}

} // namespace

// --- KAbstractSlider ------------------------------------------------------

KAbstractSlider::KAbstractSlider(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void KAbstractSlider::setMinValue(double v)
{
    // An infinite or NaN limit is stored as 0. Passing the current value through setDoubleValue()
    // then brings it into the new range.
    m_min = std::isfinite(v) ? v : 0.0;
    setDoubleValue(m_value);
}

void KAbstractSlider::setMaxValue(double v)
{
    m_max = std::isfinite(v) ? v : 0.0;
    setDoubleValue(m_value);
}

void KAbstractSlider::setRange(double min, double max)
{
    // Both limits are in place before the value is clamped, so it is fitted once, to the final
    // range.
    m_min = std::isfinite(min) ? min : 0.0;
    m_max = std::isfinite(max) ? max : 0.0;
    setDoubleValue(m_value);
}

// Repaints but does not notify: neither onValueChanged nor valueChanged fires from here, so code
// can set the value from a listener without starting a loop.
void KAbstractSlider::setDoubleValue(double v)
{
    // A maximum below the minimum counts as equal to it: with 10 and 5 the value is held at 10.
    // This also keeps the bounds given to qBound() in order.
    const double top = qMax(m_min, m_max);
    if (std::isnan(v))
        v = m_min;
    m_value = qBound(m_min, v, top);
    update();
}

int KAbstractSlider::integerValue() const
{
    // Truncates towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits are tested while still
    // in double, because converting an out-of-range double to int is undefined.
    const double v = std::trunc(m_value);
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

double KAbstractSlider::fraction() const
{
    const double range = m_max - m_min;
    // Written as a negation so that NaN, as well as an empty or reversed range, gives 0.
    if (!(range > 0))
        return 0.0;
    return qBound(0.0, (m_value - m_min) / range, 1.0);
}

QRectF KAbstractSlider::travelRect() const
{
    const QRectF b = rect();
    if (isVertical())
        return QRectF(b.center().x(), b.top(), 0, b.height());
    // Half the height is kept free at each end, as room for a round knob: a slider of 200 by 20
    // travels from 10 to 190.
    return b.adjusted(b.height() / 2, 0, -b.height() / 2, 0);
}

QRectF KAbstractSlider::knobRect() const
{
    // An empty rectangle contains no point, so without an override a press makes the value jump to
    // the pointer instead of grabbing the knob.
    return {};
}

double KAbstractSlider::valueAtPoint(QPointF p) const
{
    const QRectF tr = travelRect();
    double f = 0;
    // Vertical values grow upwards, against the direction of y, hence the measuring from the
    // bottom. Travel of no length gives 0 instead of a division by zero.
    if (isVertical())
        f = tr.height() > 0 ? (tr.bottom() - p.y()) / tr.height() : 0;
    else
        f = tr.width() > 0 ? (p.x() - tr.left()) / tr.width() : 0;
    f = qBound(0.0, f, 1.0);
    // With travel from 10 to 190 and a range of 0 to 100, a pointer at x 55 gives f 0.25 and the
    // value 25. Points beyond the ends give the end values.
    return m_min + f * (qMax(m_min, m_max) - m_min);
}

void KAbstractSlider::sliderValueChanged()
{
    // The callback runs before the signal, and m_value is read again for the signal, so a value
    // corrected in the callback is the one emitted.
    if (onValueChanged)
        onValueChanged(m_value);
    emit valueChanged(m_value);
    update();
}

void KAbstractSlider::trackTo(QPointF p)
{
    // Taking off the grab offset turns the pointer position back into the knob's position on the
    // travel line.
    const double v = valueAtPoint(p - m_grabOffset);
    // Dragging on past an end yields the same value again and stops here, without repeated
    // notifications.
    if (v == m_value)
        return;
    m_value = v;
    update();
    if (m_continuous)
        sliderValueChanged();
}

void KAbstractSlider::mousePressEvent(QMouseEvent *event)
{
    // Accepted for the other buttons too, so that the event does not propagate to the parent
    // widget.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_tracking = true;
    m_grabOffset = {};
    const QPointF p = event->position();
    if (knobRect().contains(p)) {
        // Grabbing the knob keeps the distance between pointer and knob.
        const QRectF tr = travelRect();
        const double f = fraction();
        // This is the point on the travel line that stands for the current value. With travel from
        // 5 to 195 and the value at the middle, a press at 103 is 3 away from 100, so trackTo()
        // works with 100 and the knob does not jump.
        const QPointF at = isVertical() ? QPointF(p.x(), tr.bottom() - f * tr.height())
                                        : QPointF(tr.left() + f * tr.width(), p.y());
        m_grabOffset = p - at;
    }
    trackTo(p);
}

void KAbstractSlider::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_tracking)
        trackTo(event->position());
}

void KAbstractSlider::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    // The release position is applied before tracking ends, so listeners get the final value. A
    // slider that is not continuous notifies here on every tracked release, even if the value is
    // back where it started.
    trackTo(event->position());
    m_tracking = false;
    if (!m_continuous)
        sliderValueChanged();
}

void KAbstractSlider::keyPressEvent(QKeyEvent *event)
{
    // Steps are shares of the range: over 0 to 200, a keyStep of 0.01 would move the value by 2.
    const double range = qMax(m_min, m_max) - m_min;
    double v = m_value;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: v -= keyStep * range; break;
    case Qt::Key_Right:
    case Qt::Key_Up: v += keyStep * range; break;
    case Qt::Key_PageDown: v -= pageStep * range; break;
    case Qt::Key_PageUp: v += pageStep * range; break;
    case Qt::Key_Home: v = m_min; break;
    case Qt::Key_End: v = qMax(m_min, m_max); break;
    // Other keys go to QWidget, which ignores them so that a parent can handle them.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    const double before = m_value;
    setDoubleValue(v);
    // Compared after clamping, so a step up at the maximum notifies nobody. Key changes are
    // reported at once, whether or not the slider is continuous.
    if (m_value != before)
        sliderValueChanged();
}

void KAbstractSlider::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void KAbstractSlider::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// --- KSlider --------------------------------------------------------------

KSlider::KSlider(QWidget *parent)
    : KAbstractSlider(parent)
    , barGradient(KGradient::single(QColor(0x00, 0x7A, 0xFF)))
{
}

QRectF KSlider::travelRect() const
{
    const QRectF b = rect();
    return b.adjusted(b.height() / 2, 0, -b.height() / 2, 0);
}

void KSlider::sliderValueChanged()
{
    if (onValueChanged)
        onValueChanged(doubleValue());
    emit valueChanged(doubleValue());
    update();
}

void KSlider::drawMarks(QPainter &p)
{
    static const QList<std::pair<int, QString>> marks = {
        {100, QStringLiteral("100")},     {1600, QStringLiteral("1600")},
        {3200, QStringLiteral("3200")},   {6400, QStringLiteral("6400")},
        {10000, QStringLiteral("10000")}, {26000, QStringLiteral("26000")}};
    const QRectF b = rect();
    p.setFont(Kit::systemFont(14));
    const QFontMetricsF fm(p.font());
    // Relies on innerRect, which paintEvent() sets before calling this. With innerRect 260 wide,
    // the 6400 mark stands 64 from its left edge.
    for (const auto &[v, text] : marks) {
        // Marks assume a range that ends at 26000.
        const double x = innerRect.left() + double(v) / 26000.0 * innerRect.width();
        p.setPen(QPen(colorFromHexString(QStringLiteral("#80D5FF")), 1));
        p.drawLine(QPointF(x, b.top() + 4), QPointF(x, b.bottom() - 4));
        const QSizeF s = fm.size(0, text);
        p.setPen(Qt::white);
        p.drawText(QRectF(QPointF(x - s.width() / 2, b.center().y() + 15), s), text);
    }
}

void KSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const double h = b.height();

    // Painting goes from back to front: the gradient, the active and inactive parts over it, the
    // marks, the knob, then the label. Where the two parts cover the gradient, it shows only as
    // far as their colours are translucent.
    const QRectF bar = b.adjusted(4, 8, -4, -8);
    fillGradient(p, roundedPath(bar, bar.height() / 2), barGradient, isVertical());

    // The same insets as in travelRect(); if they differed, the knob would be drawn away from the
    // pointer that drags it.
    innerRect = b.adjusted(h / 2, 0, -h / 2, 0);
    const double f = fraction();
    const double pos = isVertical() ? innerRect.bottom() - f * innerRect.height()
                                    : innerRect.left() + f * innerRect.width();

    const QRectF active(0, h / 4, pos, h / 2);
    const QRectF inactive(pos, h / 4, b.width() - pos, h / 2);
    p.fillPath(roundedPath(active, active.height() / 2), activeBarColor);
    p.fillPath(roundedPath(inactive, inactive.height() / 2), inactiveBarColor);

    drawMarks(p);

    // The knob is as wide as the slider is high: at half of a 200 by 20 slider its centre is 100
    // and it spans 90 to 110.
    const QRectF knob(pos - h / 2, 0, h, h);
    QPainterPath oval;
    oval.addEllipse(knob);
    p.fillPath(oval, knobColor);
    if (knobColorFromLocation) {
        // The computed colour is written to the member, so in this mode each paint replaces a knob
        // colour set from outside.
        knobColor = barGradient.colorAt(knobLocation(floatValue(), maxValue()));
        p.fillPath(oval, knobColor);
    }
    p.strokePath(oval, QPen(Qt::white, 2));

    if (!showLabel.isEmpty()) {
        p.setFont(Kit::systemFont(15));
        const QSizeF s = QFontMetricsF(p.font()).size(0, showLabel);
        const double y = isVertical() ? 0 : b.center().y() - s.height() / 2;
        p.setPen(Qt::white);
        p.drawText(QRectF(QPointF(pos - s.width() / 2, y), s), showLabel);
    }
    if (hasFocus())
        drawFocusOutline(p, b, 6);
}

// --- KColorSlider ---------------------------------------------------------

QRectF KColorSliderCell::knobRect(const QRectF &bounds, double fraction) const
{
    // The inset of 5 has to match KColorSlider::travelRect() and the drawing in paintEvent(), so
    // that the area to grab lies on the visible knob.
    const QRectF track = bounds.adjusted(5, 0, -5, 0);
    const double x = track.left() + fraction * track.width();
    // An 8 by 8 square around the knob's centre, grown on each side by the grab margin: a margin
    // of 6 makes it 20 by 20.
    return QRectF(x - 4, bounds.center().y() - 4, 8, 8)
        .adjusted(-knobGrabMargin, -knobGrabMargin, knobGrabMargin, knobGrabMargin);
}

KColorSlider::KColorSlider(QWidget *parent)
    : KAbstractSlider(parent)
    , barGradient(KGradient::single(QColor(0x00, 0x7A, 0xFF)))
{
}

QRectF KColorSlider::travelRect() const
{
    return QRectF(rect()).adjusted(5, 0, -5, 0);
}

QRectF KColorSlider::knobRect() const
{
    return cell.knobRect(rect(), fraction());
}

void KColorSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const double midY = b.center().y();

    fillGradient(p, roundedPath(QRectF(b.left(), midY - 2.5, b.width(), 5), 2.5), barGradient, false);

    innerRect = b.adjusted(5, 0, -5, 0);
    const double pos = innerRect.left() + fraction() * innerRect.width();
    p.fillPath(roundedPath(QRectF(0, midY - 2.5, pos, 5), 2.5), activeBarColor);
    p.fillPath(roundedPath(QRectF(pos, midY - 2.5, b.width() - pos, 5), 2.5), inactiveBarColor);

    const QRectF knob(pos - 4, midY - 4, 8, 8);
    QPainterPath shadow;
    shadow.addEllipse(knob.adjusted(1.5, 1.0, -1.5, -1.0));
    p.fillPath(shadow, shadowColor());
    QPainterPath oval;
    oval.addEllipse(knob);
    p.fillPath(oval, knobColor);
    if (knobColorFromLocation) {
        knobColor = barGradient.colorAt(knobLocation(floatValue(), maxValue()));
        p.fillPath(oval, knobColor);
    }
    p.strokePath(oval, QPen(Qt::white, 2));
    // The keyboard focus mark, the same blue as the buttons'.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x40, 0xA0, 0xFF), 1.5));
        p.drawEllipse(knob.adjusted(-3, -3, 3, 3));
    }
}

void KColorSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first, so the value is final and listeners have been told before the
    // line is logged.
    KAbstractSlider::mouseReleaseEvent(event);
    debugLog() << "mouseUp(with:):" << event->position();
}

// --- KVerticalSlider ------------------------------------------------------

QRectF KVerticalSliderCell::trackRect(const QRectF &bounds) const
{
    return bounds.adjusted(-hotZonePadding, -hotZonePadding, hotZonePadding, hotZonePadding);
}

QRectF KVerticalSliderCell::knobRect(const QRectF &b, double fraction) const
{
    const QRectF track = b.adjusted(b.width() / 2, 0, -b.width() / 2, 0);
    const double y0 = track.bottom() - fraction * track.height();
    // The knob is drawn 17 above its true position and no higher than 25 below the top. In a
    // slider of 30 by 200, fractions 0, 0.5 and 1 give y 183, 83 and 25. On a grab,
    // mousePressEvent() measures from the travel line, so this shift goes into the grab offset and
    // pressing the knob does not change the value.
    const double y = qMax(qMin(y0, track.bottom()) - 17, track.top() + 25);
    double side = b.width() - 10;
    // Keeps the square at least 1 wide when the slider is 11 or narrower.
    if (side <= 1)
        side = 1;
    return QRectF(5, y - b.width() / 2, side, side)
        .adjusted(-knobGrabMargin, -knobGrabMargin, knobGrabMargin, knobGrabMargin);
}

KVerticalSlider::KVerticalSlider(QWidget *parent)
    : KAbstractSlider(parent)
    , barGradient(blueBrightnessRamp())
{
    // The parent passed to the constructor does not reach this class's changeEvent(), so the first
    // watch is started here.
    watchParent();
}

void KVerticalSlider::setHotZonePadding(double v)
{
    // Both copies must agree: hitZoneContains() reads the member, the cell's trackRect() its own
    // field.
    m_hotZonePadding = v;
    cell.hotZonePadding = v;
}

bool KVerticalSlider::hitZoneContains(QPointF parentPoint) const
{
    if (!isEnabled())
        return false;
    // Works in the parent's coordinates. A slider at 40, 50 of size 30 by 200 with a padding of 10
    // takes presses from 30, 40 to 80, 260.
    const QRectF zone = QRectF(geometry()).adjusted(-m_hotZonePadding, -m_hotZonePadding,
                                                    m_hotZonePadding, m_hotZonePadding);
    return zone.contains(parentPoint);
}

QRectF KVerticalSlider::travelRect() const
{
    const QRectF b = rect();
    return QRectF(b.center().x(), b.top(), 0, b.height());
}

QRectF KVerticalSlider::knobRect() const
{
    return cell.knobRect(rect(), fraction());
}

double KVerticalSlider::knobLineY() const
{
    const QRectF b = rect();
    const QRectF inner(b.center().x(), b.top(), 0, b.height());
    // An empty range draws the knob at the top clamp.
    const double pos = maxValue() > minValue() ? inner.bottom() - fraction() * inner.height()
                                               : inner.top();
    // The offsets 17 and 25 repeat those in KVerticalSliderCell::knobRect(); for a range that is
    // not empty they keep the ring and its grab area together.
    return qMax(qMin(pos, inner.bottom()) - 17, inner.top() + 25);
}

void KVerticalSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const QRectF bar = b.adjusted(4, 8, -4, -8);
    fillGradient(p, roundedPath(bar, b.width() / 2), barGradient, true);
    innerRect = QRectF(b.center().x(), b.top(), 0, b.height());
    const double y = knobLineY();
    QPainterPath ring;
    ring.addEllipse(QRectF(5, y - b.width() / 2, b.width() - 10, b.width() - 10));
    p.strokePath(ring, QPen(Qt::white, 2));
    if (hasFocus())
        drawFocusOutline(p, b, b.width() / 2);
}

void KVerticalSlider::watchParent()
{
    // The old parent is released before the new one is taken, so that presses there are no longer
    // forwarded to this slider.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = parentWidget();
    if (m_watched)
        m_watched->installEventFilter(this);
}

void KVerticalSlider::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchParent();
    KAbstractSlider::changeEvent(event);
}

bool KVerticalSlider::eventFilter(QObject *watched, QEvent *event)
{
    // Presses that land on the parent just outside the bar, inside the hot
    // zone, are handed to the slider (with the drag that follows).
    if (watched != m_watched || !isVisible())
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    // The grab is recorded on the parent, where all sliders under it can see it, so a drag belongs
    // to one slider at a time.
    const bool forwarding = m_watched->property("_kVerticalSliderGrab").value<QObject *>() == this;
    if (t == QEvent::MouseButtonPress && !hitZoneContains(me->position()))
        return false;
    // Moves and releases pass only if this slider took the press, so a drag may leave the hot zone
    // without being dropped.
    if (t != QEvent::MouseButtonPress && !forwarding)
        return false;
    m_watched->setProperty("_kVerticalSliderGrab",
                           QVariant::fromValue<QObject *>(t == QEvent::MouseButtonRelease ? nullptr : this));
    // Turned into the slider's coordinates: 35, 100 on the parent becomes -5, 50 for a slider at
    // 40, 50. An x outside the widget does not matter, since a vertical slider takes its value
    // from y.
    const QPointF local = me->position() - QPointF(geometry().topLeft());
    QMouseEvent forwarded(t, local, me->scenePosition(), me->globalPosition(), me->button(),
                          me->buttons(), me->modifiers());
    // sendEvent() delivers before it returns, so an event on the stack is enough. Returning true
    // then keeps the parent from handling the same event.
    QCoreApplication::sendEvent(this, &forwarded);
    return true;
}

// --- KBrightnessSlider ----------------------------------------------------

KBrightnessSlider::KBrightnessSlider(QWidget *parent)
    : KAbstractSlider(parent)
{
}

void KBrightnessSlider::setGradient(const QList<QColor> &colors, bool prependBlack)
{
    // Black becomes the first stop and the others move along: red and yellow turn into black at 0,
    // red at 0.5 and yellow at 1.
    gradientColors = prependBlack ? QList<QColor>{Qt::black} + colors : colors;
    update();
}

QColor KBrightnessSlider::knobFillColor() const
{
    // Uses fraction(), which takes the minimum into account, so 75 in a range of 50 to 100 gets
    // the gradient's middle colour. It is worked out anew for each paint and not stored.
    return KGradient(gradientColors).colorAt(fraction());
}

QRectF KBrightnessSlider::travelRect() const
{
    const QRectF b = rect();
    return b.adjusted(b.height() / 2, 0, -b.height() / 2, 0);
}

void KBrightnessSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const double h = b.height();
    fillGradient(p, roundedPath(b, h / 2), KGradient(gradientColors), false);
    innerRect = b.adjusted(h / 2, 0, -h / 2, 0);
    const double x = innerRect.left() + fraction() * innerRect.width();
    // This is the knob's radius: a height of 20 gives 8, so the knob is 16 across with 2 free
    // above and below.
    const double d = 0.4 * h;
    const QRectF knob(x - d, (h - 2 * d) / 2, 2 * d, 2 * d);
    QPainterPath shadow;
    shadow.addEllipse(knob.adjusted(1.5, 1.0, -1.5, -1.0));
    p.fillPath(shadow, shadowColor());
    QPainterPath oval;
    oval.addEllipse(knob);
    p.fillPath(oval, knobFillColor());
    p.strokePath(oval, QPen(Qt::white, 2));
    if (hasFocus())
        drawFocusOutline(p, b, h / 2);
}
