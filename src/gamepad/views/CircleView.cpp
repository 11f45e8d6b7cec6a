/*
 * Shows a stick's position as a line, a dot and a percentage over its ring. updateDisplay() posts
 * the points to the widget's thread, where apply() stores them, places the child widgets and asks
 * for a repaint; paintEvent() then draws the ring and the line from the stored state. Points are
 * kept with y upward and flipped when handed to Qt.
 */
#include "gamepad/views/CircleView.h"

#include "gamepad/views/JoyCrossLineShowView.h"

#include "kit/KImageView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

CircleView::CircleView(QWidget *parent)
    : QWidget(parent)
    , m_crossLine(new JoyCrossLineShowView(this))
    , m_dot(new KImageView(QStringLiteral("dot1"), this))
    , m_valueLabel(new QLabel(this))
{
    m_dot->hide();
    m_valueLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_valueLabel->setAlignment(Qt::AlignCenter);
    m_valueLabel->hide();
}

void CircleView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_crossLine->setGeometry(width() / 2 - 19, height() / 2 - 19, 38, 38);
}

std::optional<int> CircleView::percentage(double d, double inner, double outer)
{
    if (d <= inner)
        return std::nullopt;
    if (outer <= inner)
        return 100; // a range of no width: any travel beyond it is full travel
    // With inner 10 and outer 60, a distance of 35 gives 50, and 59.5 gives 99, which is shown as
    // 100.
    const int p = int(std::trunc((d - inner) / (outer - inner) * 100.0));
    if (p >= 99)
        return 100;
    return std::clamp(p, 0, 100);
}

QPointF CircleView::valueLabelOrigin(QPointF end, QPointF centre, QSizeF label)
{
    const double dx = end.x() - centre.x();
    const double dy = end.y() - centre.y();
    // The label goes outward on the longer axis, 10 points past the stick; a tie counts as
    // vertical. With centre (80, 80), end (110, 90) and a 20 by 10 label, the origin is (120, 85).
    if (std::abs(dy) < std::abs(dx)) {
        const double x = dx > 0 ? end.x() + 10 : end.x() - label.width() - 10;
        return {x, end.y() - label.height() / 2};
    }
    const double y = dy > 0 ? end.y() + 10 : end.y() - label.height() - 10;
    return {end.x() - label.width() / 2, y};
}

void CircleView::updateDisplay(double startX, double startY, double endX, double endY)
{
    // The points are captured by value because the caller's frame may be gone when the queued call
    // runs.
    QPointer<CircleView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, start = QPointF(startX, startY), end = QPointF(endX, endY)] {
            if (self)
                self->apply(start, end);
        },
        Qt::QueuedConnection);
}

void CircleView::apply(QPointF start, QPointF end)
{
    m_hasLine = true;
    m_start = start;
    m_end = end;
    const QPointF dotTopLeft = toWidget(end) - QPointF(4, 4);
    m_dot->setGeometry(QRect(dotTopLeft.toPoint(), QSize(8, 8)));
    m_dot->show();

    const QPointF c(width() / 2.0, height() / 2.0);
    // The distance is taken from the widget's centre, not from start, which just feeds the line.
    const double d = std::hypot(end.x() - c.x(), end.y() - c.y());
    const std::optional<int> p = percentage(d, innerRadius, outerRadius);
    if (!p) {
        m_valueLabel->hide();
    } else {
        m_valueLabel->setText(QString::number(*p));
        m_valueLabel->adjustSize();
        // A stick barely past the dead zone truncates to 0 and shows no label.
        m_valueLabel->setVisible(*p != 0);
        const QSizeF size = m_valueLabel->size();
        const QPointF origin = valueLabelOrigin(end, c, size);
        // Origin y up is the label's lower edge; the widget's is its top.
        m_valueLabel->move(QPointF(origin.x(), height() - origin.y() - size.height()).toPoint());
    }
    update();
}

// isHidden() tells the explicit hide state, so the answer holds even while the parent window is
// not shown.
bool CircleView::isDotShown() const { return !m_dot->isHidden(); }
bool CircleView::isLabelShown() const { return !m_valueLabel->isHidden(); }
QString CircleView::labelText() const { return m_valueLabel->text(); }
QPointF CircleView::labelOrigin() const
{
    return {double(m_valueLabel->x()), double(height() - m_valueLabel->y() - m_valueLabel->height())};
}

void CircleView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QPointF c = bounds.center();
    const double w = outlineWidth();

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 64));
    p.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);

    QPainterPath oval;
    oval.addEllipse(bounds);
    p.setClipPath(oval);
    // The ring: the range disc with the dead zone punched out (its outline
    // included).
    QPainterPath ring;
    ring.addEllipse(c, outerRadius, outerRadius);
    QPainterPath hole;
    hole.addEllipse(c, innerRadius + w / 2, innerRadius + w / 2);
    if (outerRadius > 0) {
        p.setClipPath(oval.subtracted(hole));
        p.setBrush(QColor(0x2E, 0x7A, 0x9F, 128));
        p.setPen(QPen(Qt::white, w));
        p.drawPath(ring);
    }

    if (m_hasLine) {
        // Clipping ends here so that a line to a stick beyond the oval is not cut at the oval's
        // edge.
        p.setClipping(false);
        p.setPen(QPen(QColor(0x80, 0xD5, 0xFF), 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(toWidget(m_start), toWidget(m_end));
    }
}
