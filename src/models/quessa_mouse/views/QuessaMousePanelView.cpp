/*
 * Paints the rounded background of the mouse pages' cards and the thin progress bar. Both widgets
 * keep plain values, ask for a repaint when a setter changes them, and work out their shapes from
 * the current size at paint time, so a resize needs no extra handling.
 */
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "kit/ColorUtils.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

QuessaMousePanelView::QuessaMousePanelView(QWidget *parent) : QWidget(parent) {}

QuessaMousePanelView::QuessaMousePanelView(const QString &fill, const QString &border, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(colorFromHexString(fill)), m_radius(radius)
{
    // An empty border string leaves the width at 0, which paintEvent() takes as no outline.
    if (!border.isEmpty()) {
        m_border = colorFromHexString(border);
        m_borderWidth = 1.0;
    }
}

void QuessaMousePanelView::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void QuessaMousePanelView::setBorder(const QColor &border, qreal width)
{
    m_border = border;
    m_borderWidth = width;
    update();
}

void QuessaMousePanelView::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void QuessaMousePanelView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half the width would fall outside the widget and be cut
    // off. With a border of 1, a 100 x 40 panel draws its rectangle from 0.5, 0.5 at 99 x 39.
    const qreal inset = m_borderWidth / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
    p.setBrush(m_fill);
    p.drawRoundedRect(r, m_radius, m_radius);
}

QuessaMousePanelView *makeQuessaMouseBox(qreal radius, QWidget *parent)
{
    return new QuessaMousePanelView(QStringLiteral("#1F1F1F"), QStringLiteral("#1F1F1F"), radius, parent);
}

QuessaMouseProgressTrack::QuessaMouseProgressTrack(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(trackHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QuessaMouseProgressTrack::setRatio(double ratio)
{
    // NaN would pass through std::clamp unchanged, so anything not finite, infinity included,
    // becomes 0.
    m_ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0;
    update();
}

// Rounded to the nearest pixel: 200 wide at 0.333 gives 67, and at 0.001 gives 0, where
// paintEvent() draws no fill.
int QuessaMouseProgressTrack::fillWidth() const { return int(std::lround(width() * m_ratio)); }

void QuessaMouseProgressTrack::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorFromHexString(QStringLiteral("#3A3A3A")));
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    if (const int w = fillWidth(); w > 0) {
        p.setBrush(colorFromHexString(QStringLiteral("#9E9E9E")));
        p.drawRoundedRect(QRectF(0, 0, w, trackHeight), 3, 3);
    }
}
