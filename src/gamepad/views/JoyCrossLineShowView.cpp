/*
 * Paints the two bars itself and leaves the dot to a child widget, whose place resizeEvent() works
 * out again from the current size.
 */
#include "gamepad/views/JoyCrossLineShowView.h"

#include "kit/KImageView.h"

#include <QPainter>

JoyCrossLineShowView::JoyCrossLineShowView(QWidget *parent)
    : QWidget(parent), m_dot(new KImageView(QStringLiteral("dot"), this))
{
    // Mouse events pass by the mark and its dot to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void JoyCrossLineShowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_dot->setGeometry(width() / 2 - 3, height() / 2 - 3, 6, 6);
}

void JoyCrossLineShowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPointF c = QRectF(rect()).center();
    const QColor bar(0x69, 0x6B, 0x71);
    p.fillRect(QRectF(c.x() - 19, c.y() - 0.75, 38, 1.5), bar);
    p.fillRect(QRectF(c.x() - 0.75, c.y() - 19, 1.5, 38), bar);
}
