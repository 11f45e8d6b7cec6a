/*
 * Lays out and drives two titled slider rows: one over a range slider whose value labels sit
 * outside the row, and one over a six-level slider painted by a cell object. In the level row a
 * change goes to sliderValueChanged, which rounds it to a level, stores that in sliderValue,
 * queues the knob's snap through refreshSlider and then tells the page's handler. Bar, dots and
 * knob travel all derive from CustomLevelSliderCell::step, so the knob meets the dots at each
 * level whatever the width.
 */
#include "kit/SliderRows.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/RangeSlider.h"
#include "platform/Logging.h"

#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

namespace {

// A double in its default decimal form, keeping ".0" on whole numbers
// (3 prints as "3.0").
QString decimalText(double v)
{
    // 17 significant digits are enough to tell any two doubles apart; the price is that 0.1 prints
    // as 0.10000000000000001.
    QString s = QString::number(v, 'g', 17);
    // Infinity and NaN have no point either, so they are kept out by isfinite; 1e+20 is left alone
    // because of its exponent.
    if (std::isfinite(v) && !s.contains(u'.') && !s.contains(u'e'))
        s += QStringLiteral(".0");
    return s;
}

} // namespace

QLabel *makeTitleLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(Kit::systemFont(18));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    Kit::setTextColor(label, colorFromHexString(QStringLiteral("#FFFFFF")));
    return label;
}

// --- CustomSliderAndTextView ----------------------------------------------

CustomSliderAndTextView::CustomSliderAndTextView(QWidget *parent)
    : QWidget(parent)
    , kSlider(new RangeSlider(this))
    , titleLb(makeTitleLabel(this))
{
    // The slider's value labels stand under its knobs, below the row: they
    // live on the row's parent so that the row does not cut them off.
    kSlider->setLabelHost(parent);
    titleLb->setBuddy(kSlider);
}

void CustomSliderAndTextView::resizeEvent(QResizeEvent *)
{
    titleLb->setGeometry(0, 0, 200, 20);
    kSlider->setGeometry(0, 20 + 10, width(), 35);
}

void CustomSliderAndTextView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The labels are not children of the row, so moving the row does not carry them along.
    kSlider->layoutValueLabels();
}

void CustomSliderAndTextView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // This event arrives once the new parent is in place; without the call the labels would stay
    // on the former parent.
    if (event->type() == QEvent::ParentChange)
        kSlider->setLabelHost(parentWidget());
}

// --- CustomLevelSliderCell ------------------------------------------------

double CustomLevelSliderCell::step(const QRectF &barRect)
{
    // Five steps make the bar width less 15, which leaves room for the 8-wide dot at level 5. A
    // bar 307 wide gives a step of 58.4, and the last dot spans 292 to 300 from the left edge.
    return barRect.width() / 5.0 - 3.0;
}

QList<CustomLevelSliderCell::Segment> CustomLevelSliderCell::segments(const QRectF &r, double f)
{
    const double s = step(r);
    QList<Segment> out;
    for (int i = 0; i <= 5; ++i) {
        const double x = r.left() + i * s;
        // Comparing sixths with a fraction counted in fifths lights exactly k segments at level k:
        // at level 3, f is 0.6, so 3/6 passes and 4/6 does not.
        out.append({QRectF(x, r.top(), i < 5 ? s : 0.0, r.height()), double(i + 1) / 6.0 <= f});
    }
    return out;
}

QRectF CustomLevelSliderCell::dotRect(const QRectF &r, int i)
{
    // The dot starts at the level position, so its centre is 4 further right, and it is centred
    // vertically on the 4-high bar.
    return QRectF(r.left() + i * step(r), r.bottom() - 6, 8, 8);
}

void CustomLevelSliderCell::drawBar(QPainter &p, const QRectF &r, double f) const
{
    p.save();
    const QList<Segment> segs = segments(r, f);
    p.setFont(Kit::systemFont(10));
    const QFontMetricsF fm(p.font());
    // The last segment fills nothing, but it must stay in the list so that level 5 gets its dot
    // and number.
    for (int i = 0; i < segs.size(); ++i) {
        const Segment &seg = segs[i];
        p.fillRect(seg.rect, seg.lit ? colorFromHexString(QStringLiteral("#80D5FF")) : QColor(Qt::lightGray));
        QPainterPath dot;
        dot.addEllipse(dotRect(r, i));
        p.fillPath(dot, Qt::white);
        const QString text = QString::number(i);
        const QSizeF ts = fm.size(0, text);
        p.setPen(Qt::white);
        p.drawText(QRectF(QPointF(seg.rect.left(), r.bottom() + 16), ts), Qt::AlignCenter, text);
    }
    p.restore();
}

void CustomLevelSliderCell::drawKnob(QPainter &p, const QRectF &knobRect) const
{
    QPainterPath path;
    // Only the top-left corner of knobRect is used; the size here has to match the 10 by 16 that
    // KLevelSlider::knobRect returns.
    path.addRoundedRect(QRectF(knobRect.topLeft(), QSizeF(10, 16)), 4, 4);
    p.fillPath(path, colorFromHexString(QStringLiteral("#80D5FF")));
}

// --- KLevelSlider ---------------------------------------------------------

KLevelSlider::KLevelSlider(CustomLevelSliderCell *cell, QWidget *parent)
    : KAbstractSlider(parent)
    , m_cell(cell)
{
}

QRectF KLevelSlider::barRect() const
{
    return QRectF(5, 6, qMax(0, width() - 10), 4);
}

QRectF KLevelSlider::travelRect() const
{
    // The knob travels between the centres of the first and last dots.
    const QRectF r = barRect();
    return QRectF(r.left() + 4, r.center().y(), 5 * CustomLevelSliderCell::step(r), 0);
}

QRectF KLevelSlider::knobRect() const
{
    const QRectF tr = travelRect();
    // On a bar 307 wide the travel runs from 9 to 301, so level 2 (fraction 0.4) gives 125.8, the
    // centre of dot 2.
    const double cx = tr.left() + fraction() * tr.width();
    return QRectF(cx - 5, barRect().center().y() - 8, 10, 16);
}

void KLevelSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_cell->drawBar(p, barRect(), fraction());
    m_cell->drawKnob(p, knobRect());
}

// --- CustomLevelSliderAndTextView -----------------------------------------

CustomLevelSliderAndTextView::CustomLevelSliderAndTextView(QWidget *parent)
    : QWidget(parent)
    , titleLb(makeTitleLabel(this))
    , slider(new KLevelSlider(&sCell, this))
{
    titleLb->setBuddy(slider);
    // A virtual call from a constructor runs this class's setupUI, even when a subclass overrides
    // it.
    setupUI();
}

void CustomLevelSliderAndTextView::setupUI()
{
    slider->setRange(0, 5);
    slider->setContinuous(false); // one report, on release
    QPointer<CustomLevelSliderAndTextView> self(this);
    slider->onValueChanged = [self](double) {
        if (self)
            self->sliderValueChanged(self->slider);
    };
}

void CustomLevelSliderAndTextView::resizeEvent(QResizeEvent *)
{
    titleLb->setGeometry(0, 0, 200, 20);
    slider->setGeometry(3, 20 + 10, qMax(0, width() - 3), 40);
}

void CustomLevelSliderAndTextView::sliderValueChanged(KAbstractSlider *s)
{
    const double t = s->doubleValue(); // no tick marks: the value itself
    const double r = std::round(t);    // halves away from zero
    debugLog() << (QStringLiteral("Closest value: ") + decimalText(t) + QStringLiteral("，roundedValue: ")
                   + decimalText(r));
    // Stored before refreshSlider, which reads it, and before the handler, which may look at the
    // row. A release at 2.5 gives level 3, one at 2.4 gives 2.
    sliderValue = int(r);
    refreshSlider();
    if (handlerSliderValue)
        handlerSliderValue(sliderValue);
}

void CustomLevelSliderAndTextView::sliderValueChangeWithSlider(KAbstractSlider *s)
{
    sliderValue = s->integerValue();
    refreshSlider();
    if (handlerSliderValue)
        handlerSliderValue(s->integerValue());
}

void CustomLevelSliderAndTextView::refreshSlider()
{
    // Only the shown value is clamped: a sliderValue of 9 shows as 5 and stays 9.
    const int c = qBound(0, sliderValue, 5);
    QPointer<KLevelSlider> target(slider);
    // Queued so that the knob moves after the slider has finished the event that led here. The
    // level is captured now, so a later write to sliderValue needs its own refreshSlider call.
    QMetaObject::invokeMethod(
        this,
        [target, c] {
            if (target)
                target->setIntegerValue(c);
        },
        Qt::QueuedConnection);
}
