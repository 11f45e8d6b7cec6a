#include "models/mouse/MouseSliders.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The gradient location of the knob: value / maximum in single precision.
double sliderKnobLocation(double value, double maxValue)
{
    const float loc = float(value) / float(maxValue);
    return std::isfinite(loc) ? std::clamp(double(loc), 0.0, 1.0) : 0.0;
}

void fillSolid(QPainter &p, const QRectF &r, const QColor &c)
{
    if (r.width() > 0)
        p.fillRect(r, c);
}

QLabel *sliderRowLabel(QWidget *parent, int size, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    l->setFont(Kit::systemFont(size));
    l->setAlignment(align | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    return l;
}

// Left/Right/Up/Down by `step`, Home/End to the ends; false for other keys.
bool sliderKeyMove(KAbstractSlider *s, QKeyEvent *event, double step)
{
    double v = s->doubleValue();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: v -= step; break;
    case Qt::Key_Right:
    case Qt::Key_Up: v += step; break;
    case Qt::Key_Home: v = s->minValue(); break;
    case Qt::Key_End: v = s->maxValue(); break;
    default: return false;
    }
    s->setDoubleValue(v);
    event->accept();
    return true;
}

void placeSliderRow(QWidget *row, QLabel *title, QLabel *left, QLabel *right, QWidget *slider, int sliderInset,
                    int sliderHeight)
{
    title->setGeometry(0, 0, 200, 20);
    left->setGeometry(0, 30, 100, 20);
    right->setGeometry(row->width() - 100, 30, 100, 20);
    // The bar is 10 high, 10 below the captions; a taller slider keeps
    // that middle line.
    const int middle = 30 + 20 + 10 + 5;
    slider->setGeometry(sliderInset, middle - sliderHeight / 2, row->width() - 2 * sliderInset, sliderHeight);
}

} // namespace

// --- KMouseSlider -----------------------------------------------------------

KMouseSlider::KMouseSlider(QWidget *parent, MousePageRules::DpiScale s)
    : KAbstractSlider(parent), barGradient(KGradient::single(QColor(0x00, 0x7A, 0xFF))), scale(std::move(s))
{
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, 1);
}

void KMouseSlider::setBarColor(const QColor &c)
{
    barGradient = KGradient::single(c);
    update();
}

void KMouseSlider::applyMouseLook()
{
    barGradient = KGradient::single(colorFromHexString(QStringLiteral("#7D7D7D")));
    knobColor = Qt::white;
    activeBarColor = colorFromHexString(QStringLiteral("#296785"));
    inactiveBarColor = colorFromHexString(QStringLiteral("#FFFFFF"), 0.2);
    update();
}

void KMouseSlider::showDpi(int dpi)
{
    setDoubleValue(MousePageRules::dpiToPosition(dpi, scale));
    showLabel = axisLabel.isEmpty() ? QString::number(dpi) : axisLabel;
    update();
}

void KMouseSlider::sliderValueChanged()
{
    const double t = maxValue() > 0 ? doubleValue() / maxValue() : 0.0;
    const int dpi = dpiAt(t);
    showLabel = axisLabel.isEmpty() ? QString::number(dpi) : axisLabel;
    if (onValueChanged)
        onValueChanged(dpi);
    emit valueChanged(dpi);
    update();
}

QRectF KMouseSlider::travelRect() const
{
    const QRectF b = QRectF(rect()).adjusted(0, scaleBand, 0, 0);
    return b.adjusted(b.height() / 2, 0, -b.height() / 2, 0);
}

QList<double> KMouseSlider::markPositions() const
{
    QList<double> xs;
    const QRectF track = travelRect();
    const int n = int(scale.marks.size());
    for (int i = 0; i < n; ++i)
        xs << track.left() + (n > 1 ? track.width() / (n - 1) * i : 0.0);
    return xs;
}

void KMouseSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale's values stand in a band over the bar; the bar and the knob
    // take the rest.
    const QRectF b = QRectF(rect()).adjusted(0, scaleBand, 0, 0);
    const double w = b.width(), h = b.height();
    // The knob stays whole at the ends: it travels between h/2 and w - h/2.
    innerRect = b.adjusted(h / 2, 0, -h / 2, 0);
    const double pos = innerRect.left() + fraction() * innerRect.width();
    fillSolid(p, QRectF(0, b.top() + h / 3, pos, h / 3), activeBarColor);
    fillSolid(p, QRectF(pos, b.top() + h / 3, w - pos, h / 3), inactiveBarColor);

    p.setFont(Kit::systemFont(14));
    const QFontMetricsF fm(p.font());
    const QList<double> xs = markPositions();
    for (int i = 0; i < xs.size(); ++i) {
        p.setPen(QPen(colorFromHexString(QStringLiteral("#80D5FF")), 1));
        p.drawLine(QPointF(xs[i], b.top() + 4), QPointF(xs[i], b.bottom() - 2));
        const QString text = QString::number(scale.marks[i]);
        const QSizeF s = fm.size(0, text);
        const double left = std::clamp(xs[i] - s.width() / 2, 0.0, std::max(0.0, w - s.width()));
        p.setPen(Qt::white);
        p.drawText(QRectF(QPointF(left, b.top() - s.height()), s), text);
    }

    const QRectF knob(pos - h / 2, b.top(), h, h);
    QPainterPath circle;
    circle.addEllipse(knob.adjusted(1, 1, -1, -1));
    p.fillPath(circle, knobColor);
    if (knobColorFromLocation) {
        knobColor = barGradient.colorAt(sliderKnobLocation(doubleValue(), maxValue()));
        p.fillPath(circle, knobColor);
    }
    p.strokePath(circle, QPen(hasFocus() ? QColor(0x40, 0xA0, 0xFF) : QColor(Qt::white), 2));
    if (!showLabel.isEmpty()) {
        // The value on the knob, in a size that fits it.
        QFont f = Kit::systemFont(15);
        while (f.pixelSize() > 9 && QFontMetricsF(f).horizontalAdvance(showLabel) > h - 4)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.setPen(Qt::white);
        const QSizeF s = QFontMetricsF(f).size(0, showLabel);
        p.drawText(QRectF(QPointF(pos - s.width() / 2, knob.center().y() - s.height() / 2), s), showLabel);
    }
}

void KMouseSlider::keyPressEvent(QKeyEvent *event)
{
    // One step of 50 DPI either way, from the DPI shown now.
    const int now = dpiAt(fraction());
    int target = now;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: target = now - MousePageRules::dpiStep; break;
    case Qt::Key_Right:
    case Qt::Key_Up: target = now + MousePageRules::dpiStep; break;
    case Qt::Key_Home: target = MousePageRules::dpiMin; break;
    case Qt::Key_End: target = scale.max(); break;
    default: KAbstractSlider::keyPressEvent(event); return;
    }
    event->accept();
    target = std::clamp(target, MousePageRules::dpiMin, scale.max());
    setDoubleValue(MousePageRules::dpiToPosition(target, scale));
    sliderValueChanged();
}

// --- KSpeedSlider -----------------------------------------------------------

KSpeedSlider::KSpeedSlider(QWidget *parent)
    : KAbstractSlider(parent), barGradient(KGradient::single(QColor(0x00, 0x7A, 0xFF)))
{
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, 1);
}

QRectF KSpeedSlider::travelRect() const
{
    const QRectF b = rect();
    return b.adjusted(b.height() / 2, 0, -b.height() / 2, 0);
}

void KSpeedSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const double h = b.height();
    innerRect = travelRect();
    const double pos = innerRect.left() + fraction() * innerRect.width();
    fillSolid(p, QRectF(0, h / 4, pos, h / 2), activeBarColor);
    fillSolid(p, QRectF(pos, h / 4, b.width() - pos, h / 2), inactiveBarColor);
    QPainterPath circle;
    circle.addEllipse(QRectF(pos - 0.4 * h, 0.1 * h, 0.8 * h, 0.8 * h));
    p.fillPath(circle, knobColor);
    if (knobColorFromLocation) {
        knobColor = barGradient.colorAt(sliderKnobLocation(doubleValue(), maxValue()));
        p.fillPath(circle, knobColor);
    }
    p.strokePath(circle, QPen(hasFocus() ? QColor(0x40, 0xA0, 0xFF) : QColor(Qt::white), 2));
}

void KSpeedSlider::keyPressEvent(QKeyEvent *event)
{
    if (sliderKeyMove(this, event, 0.05))
        sliderValueChanged();
    else
        KAbstractSlider::keyPressEvent(event);
}

MouseSpeedSliderView::MouseSpeedSliderView(QWidget *parent) : QWidget(parent)
{
    kSlider = new KSpeedSlider(this);
    kSlider->barGradient = KGradient::single(colorFromHexString(QStringLiteral("#7D7D7D")));
    kSlider->knobColor = Qt::white;
    kSlider->activeBarColor = colorFromHexString(QStringLiteral("#296785"));
    kSlider->inactiveBarColor = colorFromHexString(QStringLiteral("#FFFFFF"), 0.2);
    titleLb = sliderRowLabel(this, 16, Qt::AlignLeft);
    leftLb = sliderRowLabel(this, 14, Qt::AlignLeft);
    rightLb = sliderRowLabel(this, 14, Qt::AlignRight);
    refreshUI();
}

void MouseSpeedSliderView::refreshUI()
{
    leftLb->setText(L(QStringLiteral("慢")));
    rightLb->setText(L(QStringLiteral("快")));
    kSlider->setAccessibleName(titleLb->text());
}

void MouseSpeedSliderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSliderRow(this, titleLb, leftLb, rightLb, kSlider, 0, 10);
}

// --- KCustomSlider ----------------------------------------------------------

KCustomSlider::KCustomSlider(QWidget *parent, int count) : KAbstractSlider(parent), segmentCount(std::max(2, count))
{
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, segmentCount - 1);
}

int KCustomSlider::stepAt(double x) const
{
    return MousePageRules::stepAt(x, travelRect().width(), segmentCount - 1);
}

QRectF KCustomSlider::knobRect() const
{
    const int intervals = segmentCount - 1;
    const QRectF track = travelRect();
    const double step = track.width() / intervals;
    const double range = maxValue() - minValue();
    const double i = range > 0 ? std::round((doubleValue() - minValue()) / range * intervals) : 0.0;
    return {track.left() + i * step - 5, height() / 2.0 - 10, 10, 20};
}

void KCustomSlider::sliderValueChanged()
{
    // The knob snaps to the tick nearest the pointer; each new step is told.
    setDoubleValue(std::round(doubleValue()));
    const int s = step();
    if (s == m_reported)
        return;
    m_reported = s;
    if (onValueChanged)
        onValueChanged(double(s));
    emit valueChanged(double(s));
}

void KCustomSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tr = travelRect();
    p.translate(tr.left(), 0);
    const double w = tr.width();
    const double m = height() / 2.0;
    const int intervals = segmentCount - 1;
    const double step = w / intervals;
    const QColor blue = colorFromHexString(QStringLiteral("#296785"));
    const QColor grey = colorFromHexString(QStringLiteral("#7D7D7D"));
    const double f = fraction();
    QPainterPath track;
    track.addRoundedRect(QRectF(0, m - 2, w, 4), 2, 2);
    p.fillPath(track, colorFromHexString(QStringLiteral("#7D7D7D"), 0.3));
    QPainterPath filled;
    filled.addRoundedRect(QRectF(0, m - 2, f * w, 4), 2, 2);
    p.fillPath(filled, blue);
    for (int i = 0; i <= intervals; ++i) {
        QPainterPath tick;
        tick.addRoundedRect(QRectF(i * step - 2, m - 4, 4, 8), 1, 1);
        p.fillPath(tick, tickFilled(i) ? blue : grey);
    }
    const QRectF knob = knobRect().translated(-tr.left(), 0);
    QPainterPath shadow;
    shadow.addRoundedRect(knob.translated(0, 2), 6, 6);
    p.fillPath(shadow, QColor(0, 0, 0, 77));
    QPainterPath k;
    k.addRoundedRect(knob, 6, 6);
    p.fillPath(k, Qt::white);
    if (hasFocus())
        p.strokePath(k, QPen(QColor(0x40, 0xA0, 0xFF), 2));
}

void KCustomSlider::mousePressEvent(QMouseEvent *event)
{
    // A new drag reports its first step even when it is the one shown.
    m_reported = -1;
    KAbstractSlider::mousePressEvent(event);
}

void KCustomSlider::keyPressEvent(QKeyEvent *event)
{
    if (sliderKeyMove(this, event, 1.0))
        sliderValueChanged();
    else
        KAbstractSlider::keyPressEvent(event);
}

CustomSpeedSliderView::CustomSpeedSliderView(QWidget *parent, int segmentCount) : QWidget(parent)
{
    slider = new KCustomSlider(this, segmentCount);
    slider->onValueChanged = [this](double v) {
        if (onValueChanged)
            onValueChanged(v);
    };
    titleLb = sliderRowLabel(this, 16, Qt::AlignLeft);
    leftLb = sliderRowLabel(this, 14, Qt::AlignLeft);
    rightLb = sliderRowLabel(this, 14, Qt::AlignRight);
    refreshUI();
}

void CustomSpeedSliderView::setStep(int step)
{
    slider->setDoubleValue(step);
}

void CustomSpeedSliderView::refreshUI()
{
    leftLb->setText(L(QStringLiteral("慢")));
    rightLb->setText(L(QStringLiteral("快")));
    slider->setAccessibleName(titleLb->text());
}

void CustomSpeedSliderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The knob is 20 high; the slider is given that height about the
    // bar's middle. Its track starts 5 in, where the row's bar starts.
    placeSliderRow(this, titleLb, leftLb, rightLb, slider, 0, 20);
}
