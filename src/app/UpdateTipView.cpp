/*
 * Paints a white speech bubble with centered black text, sized to the widget's current width and
 * height, which lets mouse events pass through to whatever lies below.
 */
#include "app/UpdateTipView.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

UpdateTipView::UpdateTipView(const QString &t, QWidget *parent) : QWidget(parent), text(t)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(4);
    setGraphicsEffect(shadow);
}

void UpdateTipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    QPainterPath path;
    // The lowest 8 pixels belong to the arrow: at a height of 40 the box ends at 32 and the
    // arrow's tip reaches 40.
    path.addRoundedRect(QRectF(0, 0, w, h - 8), 6, 6);
    QPolygonF arrow({QPointF(w / 2 - 6, h - 8), QPointF(w / 2, h), QPointF(w / 2 + 6, h - 8)});
    path.addPolygon(arrow);
    p.fillPath(path.simplified(), Qt::white);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, w, h - 8), Qt::AlignCenter, text);
}
