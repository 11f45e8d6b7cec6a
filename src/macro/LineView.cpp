/*
 * Recomputes the line's height from the widget's current size on each repaint.
 */
#include "macro/LineView.h"

#include <QPainter>

void LineView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(Qt::white, 1));
    const qreal y = height() / 2.0;
    p.drawLine(QPointF(0, y), QPointF(width(), y));
}
