#include "kit/LineView.h"

#include <QPainter>

LineView::LineView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(Qt::white, 1));
    const double y = height() / 2.0;
    p.drawLine(QPointF(0, y), QPointF(width(), y));
}
