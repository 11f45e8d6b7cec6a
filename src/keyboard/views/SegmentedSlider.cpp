#include "keyboard/views/SegmentedSlider.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

SegmentedSliderCell SegmentedSliderCell::fiveStep() { return SegmentedSliderCell(5, 2.0); }

SegmentedSliderCell SegmentedSliderCell::tenStep() { return SegmentedSliderCell(10, 0.0); }

QList<SegmentedSliderCell::Segment> SegmentedSliderCell::segments(const QRectF &r, double f) const
{
    const int last = m_steps - 1;
    const double w = r.width() / last;
    const double pitch = w - m_shrink;
    QList<Segment> out;
    for (int i = 0; i < m_steps; ++i) {
        Segment s;
        s.rect = QRectF(r.left() + pitch * i, r.top(), i < last ? pitch : 0.0, r.height());
        s.lit = double(i) / last < f;
        s.dot = QRectF(s.rect.left(), s.rect.bottom() - 4, 5, 5);
        s.numberAt = QPointF(s.rect.left(), s.rect.bottom() + 10);
        out.append(s);
    }
    return out;
}

void SegmentedSliderCell::drawBar(QPainter *p, const QRectF &r, double f) const
{
    if (!p || !p->isActive())
        return;
    p->save();
    p->setFont(Kit::systemFont(10));
    const QFontMetricsF fm(p->font());
    const QColor active = colorFromHexString(QStringLiteral("#80D5FF"));
    const QList<Segment> segs = segments(r, f);
    for (int i = 0; i < segs.size(); ++i) {
        const Segment &s = segs[i];
        p->fillRect(s.rect, s.lit ? active : QColor(Qt::lightGray));
        QPainterPath dot;
        dot.addEllipse(s.dot);
        p->fillPath(dot, Qt::white);
        const QString text = QString::number(i + 1);
        p->setPen(Qt::white);
        p->drawText(QRectF(s.numberAt, fm.size(0, text)), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    p->restore();
}

// --- SegmentedSlider --------------------------------------------------------

SegmentedSlider::SegmentedSlider(SegmentedSliderCell cell, QWidget *parent)
    : KAbstractSlider(parent)
    , m_cell(cell)
{
    setFocusPolicy(Qt::StrongFocus);
}

QRectF SegmentedSlider::barRect() const
{
    // Room on the right for the last number, which starts at the bar's end.
    return QRectF(6, 8, qMax(0, width() - 6 - 16), 4);
}

QRectF SegmentedSlider::travelRect() const
{
    // The knob travels between the first and the last dot.
    const QList<SegmentedSliderCell::Segment> segs = m_cell.segments(barRect(), 0);
    const QPointF first = segs.first().dot.center();
    return QRectF(first.x(), first.y(), segs.last().dot.center().x() - first.x(), 0);
}

QRectF SegmentedSlider::knobRect() const
{
    const QRectF tr = travelRect();
    const double cx = tr.left() + fraction() * tr.width();
    return QRectF(cx - 7, barRect().center().y() - 7, 14, 14);
}

void SegmentedSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_cell.drawBar(&p, barRect(), fraction());
    QPainterPath knob;
    knob.addEllipse(knobRect());
    p.fillPath(knob, Qt::white);
    if (hasFocus())
        p.strokePath(knob, QPen(colorFromHexString(QStringLiteral("#80D5FF")), 2));
}

void SegmentedSlider::keyPressEvent(QKeyEvent *event)
{
    int delta = 0;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Down)
        delta = -1;
    else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Up)
        delta = 1;
    if (!delta) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int before = integerValue();
    setIntegerValue(before + delta);
    if (integerValue() != before)
        sliderValueChanged();
}
