/*
 * Runs a slider with one or two knobs whose selection is a pair of fractions of the bar's width;
 * minValue and maxValue matter only for snapping and for the number shown while dragging. Mouse
 * and keys both end in setSelection(), which emits the change signals and asks for a repaint. The
 * value labels are separate widgets, normally placed on an ancestor because they lie outside the
 * slider's own rectangle. They therefore have to be moved, hidden, reparented and deleted by hand,
 * and layoutValueLabels() keeps them in place.
 */
#include "kit/RangeSlider.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

double RangeSlider::minimumGap = 0.1;

namespace {

// The same hue and brightness with the saturation scaled, as the disabled
// fill is drawn.
QColor desaturated(const QColor &c, double factor)
{
    // Alpha is carried over unchanged; the caller sets its own where the fill should also be
    // fainter.
    float h, s, v, a;
    c.getHsvF(&h, &s, &v, &a);
    return QColor::fromHsvF(h, s * float(factor), v, a);
}

} // namespace

RangeSlider::RangeSlider(QWidget *parent) : QWidget(parent)
{
    resize(200, 24);
    setFocusPolicy(Qt::StrongFocus);
}

void RangeSlider::keyPressEvent(QKeyEvent *event)
{
    const double r = maxValue - minValue;
    // When snapping, one key press is one whole unit: a range of 20 gives a step of 1/20 = 0.05.
    // Otherwise, and for an empty range that would divide by zero, it is one hundredth of the bar.
    const double step = snapsToIntegers && r != 0 ? 1.0 / std::abs(r) : 0.01;
    const bool start = m_focusKnob == DraggedSlider::start;
    const double at = start ? m_selection.start : m_selection.end;
    double f = at;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: f -= step; break;
    case Qt::Key_Right:
    case Qt::Key_Up: f += step; break;
    case Qt::Key_PageDown: f -= 10 * step; break;
    case Qt::Key_PageUp: f += 10 * step; break;
    case Qt::Key_Home: f = 0; break;
    case Qt::Key_End: f = 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Accepted before `enabled` is looked at, so a disabled slider still keeps these keys from
    // scrolling the page behind.
    event->accept();
    if (!enabled)
        return;
    // The start knob stays the gap below the end one (when there is one).
    const double low = start ? 0.0 : m_selection.start + gap();
    // With the end at 0.5 and a gap of 0.1 the start may go up to 0.4. Without a right knob there
    // is nothing to keep away from, and it may go up to 1.0.
    const double high = start && needRight ? m_selection.end - gap() : 1.0;
    // The other knob may already leave no room: an end at 0.05 with a gap of 0.1 gives an upper
    // limit of -0.05. std::clamp() is undefined for crossed limits, so the key does nothing then.
    if (low > high)
        return;
    f = std::clamp(f, low, high);
    if (f == at)
        return;
    setSelection(start ? SelectionRange{f, m_selection.end} : SelectionRange{m_selection.start, f});
}

void RangeSlider::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Tab enters at the start knob and Shift+Tab at the end knob, matching the walk in
    // focusNextPrevChild(). A focus gained in another way keeps the knob used last.
    if (event->reason() == Qt::TabFocusReason)
        m_focusKnob = DraggedSlider::start;
    else if (event->reason() == Qt::BacktabFocusReason && needRight)
        m_focusKnob = DraggedSlider::end;
    update();
}

void RangeSlider::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void RangeSlider::setFocusKnob(DraggedSlider knob)
{
    // With a single knob every request falls back to the start knob, as the end one is not drawn.
    const DraggedSlider shown = needRight ? knob : DraggedSlider::start;
    if (shown == m_focusKnob)
        return;
    m_focusKnob = shown;
    update();
}

bool RangeSlider::focusNextPrevChild(bool next)
{
    // Tab walks from the start knob to the end knob before it leaves.
    if (hasFocus() && needRight) {
        if (next && m_focusKnob == DraggedSlider::start) {
            m_focusKnob = DraggedSlider::end;
            update();
            // True keeps the focus on the slider, as only the knob has changed; past the last knob
            // the base class moves the focus on.
            return true;
        }
        if (!next && m_focusKnob == DraggedSlider::end) {
            m_focusKnob = DraggedSlider::start;
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

RangeSlider::~RangeSlider()
{
    // Labels living on the parent go with the slider.
    for (QLabel *label : {m_startLabel.data(), m_endLabel.data(), m_currentValueLabel.data()})
        if (label && label->parentWidget() != this)
            delete label;
}

// Stores the range as given, without clamping or ordering, so callers have to respect the gap and
// the limits from 0 to 1. Going from 0.2–0.8 to 0.3–0.8 emits startChanged() and lengthChanged()
// but not endChanged(); an equal range emits nothing.
void RangeSlider::setSelection(const SelectionRange &range)
{
    const SelectionRange old = m_selection;
    // Stored before the signals go out, so that listeners read the new selection.
    m_selection = range;
    const bool startChangedNow = range.start != old.start;
    const bool endChangedNow = range.end != old.end;
    const bool lengthChangedNow = (range.end - range.start) != (old.end - old.start);
    if (startChangedNow)
        emit startChanged();
    if (endChangedNow)
        emit endChanged();
    if (lengthChangedNow)
        emit lengthChanged();
    if (startChangedNow || endChangedNow) {
        if (onControlChanged)
            onControlChanged(this);
        layoutValueLabels();
        update();
    }
}

// Centres the knob on its fraction, then pushes it inside the widget. At 200 by 24 a round knob is
// 12 wide: fraction 0.5 gives x 94.5, while 1.0 would start at 194 and is held at 187, giving
// 187.5. The half pixel lets one-pixel outlines fall on whole pixels.
QRectF RangeSlider::knobFrame(double v) const
{
    const double w = width();
    const double h = height();
    const double kw = knobStyle == RangeSliderKnobStyle::square ? 8.0 : h - 12.0;
    const double half = kw / 2.0;
    // The inner maximum keeps the upper limit from dropping below 0 when the widget is narrower
    // than a knob, as clamping needs ordered limits.
    const double x = std::clamp(v * w - half, 0.0, std::max(0.0, w - kw - 1.0));
    return {std::floor(x) + 0.5, 6.5, std::floor(kw), std::floor(h - 12.0)};
}

QRectF RangeSlider::startKnobFrame() const { return knobFrame(m_selection.start); }
QRectF RangeSlider::endKnobFrame() const { return knobFrame(m_selection.end); }

QRectF RangeSlider::barRect() const
{
    const double bw = width() - 1.0;
    const double y = std::floor((height() - 6.0) / 2.0) + 0.5;
    return {0.5, y, std::floor(bw), 6.0};
}

QRectF RangeSlider::fillRect() const
{
    const double bw = width() - 1.0;
    const double y = std::floor((height() - 6.0) / 2.0) + 0.5;
    // At a width of 200 the usable width is 199, so a selection from 0.25 to 0.75 gives x 49.5 and
    // a width of 99.
    return {std::floor(bw * m_selection.start) + 0.5, y, std::floor(bw * (m_selection.end - m_selection.start)), 6.0};
}

QLabel *RangeSlider::makeLabel(int pixelSize)
{
    auto *label = new QLabel(labelHost());
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Kit::systemFont(pixelSize));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Placed from the slider, wherever its host moves the slider's row to.
    label->setProperty("followsAnotherWidget", true);
    label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    // A label added to a host that is already on screen would stay hidden, so it takes over the
    // slider's present visibility.
    label->setVisible(isVisible());
    return label;
}

QLabel *RangeSlider::startLabel()
{
    // The labels are made on first use and watched through guarded pointers, so one deleted along
    // with its host is simply made again.
    if (!m_startLabel)
        m_startLabel = makeLabel(16);
    return m_startLabel;
}

QLabel *RangeSlider::endLabel()
{
    if (!m_endLabel)
        m_endLabel = makeLabel(16);
    return m_endLabel;
}

QLabel *RangeSlider::currentValueLabel()
{
    if (!m_currentValueLabel) {
        m_currentValueLabel = makeLabel(14);
        m_currentValueLabel->setStyleSheet(
            QStringLiteral("color: #000000; background: #FFFFFF; border-radius: 2px;"));
        // makeLabel() may have shown it, but this box belongs on screen only during a drag.
        m_currentValueLabel->hide();
    }
    return m_currentValueLabel;
}

QWidget *RangeSlider::labelHost()
{
    // A chosen host counts only while it is an ancestor, because toHost() maps with mapTo(), which
    // requires one. Otherwise the parent is used, and without a parent the slider itself.
    if (m_labelHost && m_labelHost->isAncestorOf(this))
        return m_labelHost;
    return parentWidget() ? parentWidget() : this;
}

void RangeSlider::setLabelHost(QWidget *host)
{
    m_labelHost = host;
    for (QLabel *label : {m_startLabel.data(), m_endLabel.data(), m_currentValueLabel.data()})
        if (label && label->parentWidget() != labelHost()) {
            // Read before setParent(), which hides the widget. isHidden() is the label's own flag
            // and does not depend on whether the host is on screen.
            const bool shown = !label->isHidden();
            label->setParent(labelHost());
            label->setVisible(shown);
        }
    layoutValueLabels();
}

QRectF RangeSlider::toHost(const QRectF &r) const
{
    // The cast only reaches a method that is not const; labelHost() changes nothing.
    QWidget *host = const_cast<RangeSlider *>(this)->labelHost();
    if (host == this)
        return r;
    return r.translated(mapTo(host, QPoint(0, 0)));
}

void RangeSlider::placeLabel(QLabel *label, const QRectF &frame)
{
    const QRect target = toHost(frame).toRect();
    // layoutValueLabels() also runs while painting, so an unchanged label must be left alone:
    // moving or raising it each time could cause further repaints.
    if (label->geometry() == target)
        return;
    label->setGeometry(target);
    label->raise();
}

void RangeSlider::layoutValueLabels()
{
    QLabel *s = startLabel();
    QLabel *e = endLabel();
    const QRectF sk = startKnobFrame();
    const QRectF ek = endKnobFrame();
    // y grows downward here: the labels sit 5 below the knobs.
    if (needScroll) {
        s->setText(QStringLiteral("1"));
        e->setText(QStringLiteral("100"));
        placeLabel(s, {sk.center().x() - 15, sk.bottom() + 5, 30, 20});
        placeLabel(e, {ek.center().x() - 20, ek.bottom() + 5, 40, 20});
    } else {
        s->setText(QStringLiteral("0"));
        e->setText(QStringLiteral("100"));
        // Fixed labels centred on the two ends of the bar.
        placeLabel(s, {-15, sk.bottom() + 5, 30, 20});
        // Half of the label lies beyond the slider: at a width of 200 it spans 180 to 220 and is
        // centred on the right edge.
        placeLabel(e, {width() - 20.0, ek.bottom() + 5, 40, 20});
    }
    s->setVisible(isVisible());
    e->setVisible(isVisible() && needRight);
}

void RangeSlider::updateSelection(double x)
{
    if (m_dragging) {
        const double w = width();
        // A widget without width has no positions to divide by, so everything maps to 0.
        double f = w > 0 ? x / w : 0.0;
        f = std::min(f, 1.0);
        if (f <= 0)
            f = 0.0;
        if (snapsToIntegers) {
            // Snapping rounds in units of the range: with a range of 10, x 47 of 200 is 0.235, or
            // 2.35 units, which becomes 2 and so 0.2.
            const double r = maxValue - minValue;
            if (r != 0)
                f = std::round(f * r) / r; // halves away from zero
        }
        if (*m_dragging == DraggedSlider::end) {
            // A position that breaks the gap is dropped, not moved to the nearest allowed one:
            // with the start at 0.4 and a gap of 0.1, an end of 0.45 leaves the knob where it was
            // last accepted.
            if (f >= m_selection.start + gap())
                setSelection({m_selection.start, f});
        } else {
            if (f <= m_selection.end - gap())
                setSelection({f, m_selection.end});
        }
    }
    update();
    layoutValueLabels();
}

void RangeSlider::updateCurrentValueLabel()
{
    QLabel *box = currentValueLabel();
    if (!m_dragging) {
        box->hide();
        return;
    }
    const bool start = *m_dragging == DraggedSlider::start;
    const double fraction = start ? m_selection.start : m_selection.end;
    const double value = minValue + fraction * (maxValue - minValue);
    // Shown in hundredths without decimals: between 0 and 1 a fraction of 0.42 reads "42".
    box->setText(QString::asprintf("%.0f", value * 100.0));
    const QRectF knob = start ? startKnobFrame() : endKnobFrame();
    // Ends 5 above the knob: with the knob's top at 6.5 the box starts at -18.5, above the
    // slider's own area.
    placeLabel(box, {knob.center().x() - 20, knob.top() - 5 - 20, 40, 20});
    box->show();
}

void RangeSlider::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!enabled)
        return;
    const QPointF p = event->position();
    // The start knob is tested first, so it takes the press where the two overlap.
    if (startKnobFrame().contains(p)) {
        m_dragging = DraggedSlider::start;
    } else if (endKnobFrame().contains(p)) {
        m_dragging = DraggedSlider::end;
    } else if (allowClicksOnBarToMoveSliders) {
        const double ds = std::abs(startKnobFrame().center().x() - p.x());
        const double de = std::abs(endKnobFrame().center().x() - p.x());
        // The nearer knob is taken, and at equal distance the end one. It has to be set before
        // updateSelection(), which moves a knob only during a drag.
        m_dragging = ds < de ? DraggedSlider::start : DraggedSlider::end;
        updateSelection(p.x());
    } else {
        m_dragging.reset();
    }
    updateCurrentValueLabel();
}

void RangeSlider::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!enabled || !(event->buttons() & Qt::LeftButton))
        return;
    updateSelection(event->position().x());
    updateCurrentValueLabel();
}

void RangeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Ends the drag without looking at `enabled`, so a slider disabled halfway does not stay
    // caught in it.
    m_dragging.reset();
    currentValueLabel()->hide();
}

void RangeSlider::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Labels on an ancestor do not move along with the slider, so they are placed again here.
    layoutValueLabels();
}

void RangeSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutValueLabels();
}

void RangeSlider::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutValueLabels();
}

void RangeSlider::hideEvent(QHideEvent *event)
{
    // Hiding the slider hides only its own children; labels on another host would stay on screen.
    QWidget::hideEvent(event);
    for (QLabel *label : {m_startLabel.data(), m_endLabel.data(), m_currentValueLabel.data()})
        if (label && label->parentWidget() != this)
            label->hide();
}

void RangeSlider::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        // Move the labels to the new parent.
        for (QLabel *label : {m_startLabel.data(), m_endLabel.data(), m_currentValueLabel.data()})
            if (label)
                label->setParent(labelHost());
        // setParent() has hidden the labels. This shows the start and end ones again as needed,
        // while the value box waits for the next drag.
        layoutValueLabels();
    }
}

void RangeSlider::paintEvent(QPaintEvent *)
{
    // Catches what no event here reported, such as a changed `needScroll` or `needRight` followed
    // by a plain update().
    layoutValueLabels();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF bar = barRect();
    const QRectF fill = fillRect();
    const QColor barColor = colorFromHexString(QStringLiteral("#2B2B2B"));
    p.fillRect(bar, barColor);

    // An empty or reversed selection draws the bare bar and does not yet fix the fill's colour.
    if (fill.width() > 0) {
        QColor fillColor = colorFromHexString(QStringLiteral("#296785"));
        // The fill is fixed when first drawn; later changes of `enabled`
        // only change its outline.
        if (!m_fillColorFixed) {
            m_fillColorFixed = true;
            m_fillMadeDisabled = !enabled;
        }
        QColor body = fillColor;
        if (m_fillMadeDisabled) {
            body = desaturated(fillColor, 0.65);
            body.setAlphaF(0.65f);
        }
        p.fillRect(fill, body);
        p.setPen(QPen(enabled ? fillColor : desaturated(fillColor, 0.65), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(fill);
    }

    auto knobPath = [this](const QRectF &frame) {
        QPainterPath path;
        if (knobStyle == RangeSliderKnobStyle::circular)
            path.addEllipse(frame);
        else
            path.addRoundedRect(frame, 2, 2);
        return path;
    };
    const QColor knobColor = colorFromHexString(QStringLiteral("#80D5FF"));
    // The end knob comes second and so is drawn on top where the two meet.
    QList<QPainterPath> knobs{knobPath(startKnobFrame())};
    if (needRight)
        knobs << knobPath(endKnobFrame());
    for (const QPainterPath &k : knobs) {
        // Shadow: black at 12 %, offset (2, 2) downward, then the knob.
        p.fillPath(k.translated(2, 2), QColor(0, 0, 0, 31));
        p.fillPath(k, knobColor);
        p.setPen(QPen(knobColor, 1));
        p.drawPath(k);
    }
    // The keyboard focus mark, the same blue as the buttons', round the knob
    // the keys move.
    if (hasFocus()) {
        // The ring takes the knob's own shape, 2 larger on each side, and falls back to the start
        // knob when the end one is not drawn.
        const QRectF frame = m_focusKnob == DraggedSlider::end && needRight ? endKnobFrame() : startKnobFrame();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x40, 0xA0, 0xFF), 1.5));
        p.drawPath(knobPath(frame.adjusted(-2, -2, 2, 2)));
    }
}
