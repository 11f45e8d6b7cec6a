/*
 * Draws a ring or its 12 segments and turns mouse, keyboard and host rectangles into a selection
 * of segment numbers. A press only arms the click; the release runs handleClick, which finds the
 * segment through isOnRing and segmentAt and changes m_selected through toggleSegment or
 * selectOnly. Those two and selectSegments end in report, which hands the sorted list to
 * onSegmentSelected. Hover, selection and keyboard focus are separate states that paintEvent
 * reads, so a change to them has to be followed by update. Hit testing and painting rely on the
 * same centre and angles and must be changed together.
 */
#include "kit/CircleRingView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

} // namespace

CircleRingView::CircleRingView(QWidget *parent) : QWidget(parent)
{
    m_segmentColors = QList<QColor>(segmentCount, QColor(0, 200, 0));
    // Without tracking, move events come only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CircleRingView::setRadii(double inner, double outer)
{
    m_innerRadius = inner;
    m_outerRadius = outer;
    update();
}

void CircleRingView::setSegmented(bool on)
{
    if (m_segmented == on)
        return;
    m_segmented = on;
    // Only the hover state is dropped here; the selection and the focus mark outlive the change of
    // mode.
    rebuildLayers();
}

void CircleRingView::setRingColor(const QColor &c)
{
    m_ringColor = c;
    update();
}

void CircleRingView::setSelectedColor(const QColor &c)
{
    m_selectedColor = c;
    update();
}

void CircleRingView::setUseStroke(bool on, double width)
{
    m_useStroke = on;
    m_strokeWidth = width;
    update();
}

void CircleRingView::setSegmentSpacing(double degrees)
{
    m_segmentSpacing = degrees;
    update();
}

void CircleRingView::setSegmentColor(const QColor &c, int index)
{
    if (index < 0 || index >= m_segmentColors.size())
        return;
    m_segmentColors[index] = c;
    update();
}

QList<int> CircleRingView::selectedSegments() const
{
    // A QSet has no defined order, so the list is sorted before anyone sees it.
    QList<int> out(m_selected.begin(), m_selected.end());
    std::ranges::sort(out);
    return out;
}

QPointF CircleRingView::centre() const { return QRectF(rect()).center(); }

QPointF CircleRingView::pointAt(double degrees, double radius) const
{
    // Mathematical angles: y grows upwards, the widget's y downwards.
    const QPointF c = centre();
    return {c.x() + radius * std::cos(degrees * kDegree), c.y() - radius * std::sin(degrees * kDegree)};
}

int CircleRingView::segmentAt(const QPointF &p) const
{
    const QPointF c = centre();
    const double dx = p.x() - c.x();
    const double dy = c.y() - p.y();
    // Turns the angle into degrees clockwise from segment 0's leading edge. Straight left is 180:
    // -90 - 180 + 15 = -255, plus 360 is 105, and 105 / 30 gives segment 3. Straight down is -90,
    // which gives 15 and segment 0. The value before the correction lies between -255 and 105, so
    // adding 360 once is enough.
    double a = -90.0 - std::atan2(dy, dx) / kDegree + 15.0;
    if (a < 0)
        a += 360.0;
    // The remainder catches a tiny negative angle that rounds to exactly 360 after the addition:
    // 12 becomes 0.
    return int(std::floor(a / 30.0)) % segmentCount;
}

bool CircleRingView::isOnRing(const QPointF &p) const
{
    const QPointF d = p - centre();
    const double dist = std::hypot(d.x(), d.y());
    return dist >= m_innerRadius && dist <= m_outerRadius;
}

void CircleRingView::report()
{
    if (onSegmentSelected)
        onSegmentSelected(selectedSegments());
}

void CircleRingView::handleClick(const QPointF &p, bool additive)
{
    if (!m_segmented) {
        if (onSegmentSelected)
            onSegmentSelected({wholeRing});
        return;
    }
    if (!isOnRing(p)) {
        // A plain click beside the ring lets go of the selection.
        if (!additive && !m_selected.isEmpty()) {
            m_selected.clear();
            update();
            report();
        }
        return;
    }
    const int i = segmentAt(p);
    // The focus mark follows the click, so the arrow keys go on from the segment last clicked.
    m_focusSegment = i;
    if (additive) {
        toggleSegment(i);
        return;
    }
    // A plain click always leaves exactly the clicked segment selected.
    m_selected.clear();
    // selectOnly empties the selection when i is already its only member. With the set cleared
    // first that case cannot arise, so a second plain click on a segment keeps it selected.
    selectOnly(i);
}

void CircleRingView::toggleSegment(int i)
{
    if (i < 0 || i >= segmentCount)
        return;
    if (m_selected.contains(i))
        m_selected.remove(i);
    else
        m_selected.insert(i);
    update();
    report();
}

void CircleRingView::selectOnly(int i)
{
    if (i < 0 || i >= segmentCount)
        return;
    if (m_selected == QSet<int>{i})
        m_selected.clear();
    else
        m_selected = {i};
    update();
    report();
}

void CircleRingView::selectSegments(const QRectF &rect, bool additive)
{
    if (!m_segmented)
        return;
    const QRectF r = rect.normalized();
    const double radii[] = {m_outerRadius, (m_innerRadius + m_outerRadius) / 2, m_innerRadius};
    QSet<int> hits;
    for (int i = 0; i < segmentCount; ++i) {
        // Segment 0 is tested from -105 to -75 degrees in steps of 3.75. Its first angle is also
        // the last one of segment 1, so a rectangle over the shared edge can hit both.
        const double start = -105.0 - 30.0 * i;
        bool hit = false;
        for (int k = 0; k <= 8 && !hit; ++k)
            for (double radius : radii)
                if (r.contains(pointAt(start + 30.0 * k / 8, radius))) {
                    hit = true;
                    break;
                }
        if (hit)
            hits.insert(i);
    }
    if (hits.isEmpty())
        return;
    m_selected = additive ? m_selected | hits : hits;
    update();
    report();
}

void CircleRingView::clearSelection()
{
    m_selected.clear();
    update();
}

void CircleRingView::rebuildLayers()
{
    // A hovered segment means nothing on a continuous ring, nor a hovered ring on a segmented one;
    // the next mouse move sets the right one again.
    m_hovered.reset();
    m_hoveringRing = false;
    update();
}

void CircleRingView::handleHover(const QPointF &p)
{
    if (isOnRing(p)) {
        if (!m_segmented) {
            if (!m_hoveringRing) {
                m_hoveringRing = true;
                update();
            }
            return;
        }
        const int i = segmentAt(p);
        // An empty optional differs from every number, so entering the ring counts as a change;
        // moves within one segment cause no repaint.
        if (m_hovered != i) {
            m_hovered = i;
            update();
        }
        return;
    }
    if (m_hovered || m_hoveringRing) {
        m_hovered.reset();
        m_hoveringRing = false;
        update();
    }
}

void CircleRingView::mousePressEvent(QMouseEvent *event)
{
    if (isInteractionDisabled || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    isSelected = true;
    event->accept();
}

void CircleRingView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Disarmed before the disabled check, so that a ring disabled between press and release does
    // not keep a stale press.
    m_pressed = false;
    if (isInteractionDisabled)
        return;
    // The release position decides, not the press position: press on a segment, release beside the
    // ring, and a plain click clears the selection.
    handleClick(event->position(), event->modifiers().testFlag(Qt::ControlModifier));
}

void CircleRingView::mouseMoveEvent(QMouseEvent *event)
{
    if (isInteractionDisabled) {
        event->ignore();
        return;
    }
    handleHover(event->position());
}

void CircleRingView::leaveEvent(QEvent *)
{
    if (m_hovered || m_hoveringRing) {
        m_hovered.reset();
        m_hoveringRing = false;
        update();
    }
}

void CircleRingView::keyPressEvent(QKeyEvent *event)
{
    if (isInteractionDisabled) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (m_segmented) {
            m_focusSegment = (m_focusSegment + 1) % segmentCount;
            update();
        }
        // A continuous ring takes the arrow keys too, without effect, since the event stays
        // accepted.
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (m_segmented) {
            // Adding 11 instead of subtracting 1 keeps the remainder from going negative: from 0
            // it gives 11.
            m_focusSegment = (m_focusSegment + segmentCount - 1) % segmentCount;
            update();
        }
        return;
    case Qt::Key_Space:
        if (m_segmented)
            toggleSegment(m_focusSegment);
        else if (onSegmentSelected)
            onSegmentSelected({wholeRing});
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CircleRingView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The dashed focus mark is drawn only while the widget has focus, so gaining or losing it
    // needs a repaint.
    update();
}

void CircleRingView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CircleRingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = centre();
    if (!m_segmented) {
        QPainterPath ring;
        // With the odd-even rule the inner ellipse becomes a hole instead of being filled over.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(c, m_outerRadius, m_outerRadius);
        ring.addEllipse(c, m_innerRadius, m_innerRadius);
        p.fillPath(ring, m_ringColor);
        if (m_hoveringRing)
            p.strokePath(ring, QPen(Qt::white, 1));
        else if (m_useStroke)
            p.strokePath(ring, QPen(m_ringColor, m_strokeWidth));
        if (hasFocus()) {
            QPen focus(Qt::white, 1, Qt::DashLine);
            p.strokePath(ring, focus);
        }
        return;
    }
    const QRectF outer(c.x() - m_outerRadius, c.y() - m_outerRadius, 2 * m_outerRadius, 2 * m_outerRadius);
    const QRectF inner(c.x() - m_innerRadius, c.y() - m_innerRadius, 2 * m_innerRadius, 2 * m_innerRadius);
    for (int i = 0; i < segmentCount; ++i) {
        // Half the spacing is taken from each side: with 5 degrees, segment 0 is drawn from -102.5
        // to -77.5. segmentAt ignores this, so the gaps still belong to a segment.
        const double start = -105.0 - 30.0 * i + m_segmentSpacing / 2;
        const double end = -75.0 - 30.0 * i - m_segmentSpacing / 2;
        QPainterPath seg;
        seg.moveTo(pointAt(start, m_innerRadius));
        // The outer arc runs from start to end and the inner one back again; arcTo itself adds the
        // straight edge between them. Its angles grow counter-clockwise like those of pointAt, so
        // both agree on where a corner lies.
        seg.arcTo(outer, start, end - start);
        seg.arcTo(inner, end, start - end);
        seg.closeSubpath();
        p.fillPath(seg, m_segmentColors.value(i, QColor(0, 0, 0, 77)));
        // The hover outline takes the place of the selection outline, while the focus dashes are
        // drawn on top of either.
        if (m_hovered == i)
            p.strokePath(seg, QPen(Qt::white, 2));
        else if (m_selected.contains(i))
            p.strokePath(seg, QPen(m_selectedColor, 2));
        if (hasFocus() && i == m_focusSegment)
            p.strokePath(seg, QPen(QColor(0x80, 0xD5, 0xFF), 1, Qt::DashLine));
    }
}
