#include "kit/LineViews.h"

#include "kit/ColorUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor connectorColor(bool highlighted)
{
    return colorFromHexString(highlighted ? QStringLiteral("#80D5FF") : QStringLiteral("#7D7D7D"));
}

void strokePolyline(QPainter &p, const QList<QPointF> &points, const QColor &color)
{
    if (points.size() < 2)
        return;
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    p.strokePath(path, QPen(color, 2.0));
}

} // namespace

KMouseLineView::KMouseLineView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor KMouseLineView::lineColor() const { return connectorColor(isHighlighted); }

QList<QPointF> KMouseLineView::linePoints() const
{
    QList<QPointF> points{kstart, kcenter};
    if (kend.x() > 0)
        points << kend;
    return points;
}

QList<QPointF> KMouseLineView::dotCentres() const
{
    return {kstart, kend.x() > 0 ? kend : kcenter};
}

void KMouseLineView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = lineColor();
    strokePolyline(p, linePoints(), c);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (const QPointF &centre : dotCentres())
        p.drawEllipse(QRectF(centre - QPointF(5, 5), QSizeF(10, 10)));
}

KLineView::KLineView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor KLineView::lineColor() const { return connectorColor(isHighlighted); }

QList<QPointF> KLineView::linePoints() const
{
    QList<QPointF> points;
    for (const QPointF &k : {k1, k2, k3, k4})
        if (k.x() > offset)
            points << k;
    if (points.size() < 2)
        points.clear();
    return points;
}

void KLineView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    strokePolyline(p, linePoints(), lineColor());
}

KTextField::KTextField(QWidget *parent) : QLabel(parent)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    setCursor(Qt::PointingHandCursor);
}

void KTextField::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    event->accept();
    if (onClick)
        onClick();
}
