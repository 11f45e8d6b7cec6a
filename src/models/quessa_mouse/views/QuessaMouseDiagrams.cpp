/*
 * Paints guides and a slider directly onto widgets and places them from the current widget size.
 * Pictures and axis letters are child widgets, so they appear on top of what their parent paints.
 * The slider leaves value, range and signals to its base class. One function turns the value into
 * a knob position and another turns a mouse position back into a value; both use the same bar
 * rectangle, so drawing and dragging agree.
 */
#include "models/quessa_mouse/views/QuessaMouseDiagrams.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

// Dash lengths count in pen widths, and the pen is 1 wide, so on and off are plain lengths. The
// flat cap keeps them exact: Qt's default square cap would turn 2 on, 4 off into 3 on, 3 off.
QPen dashedGuide(const QString &color, qreal on, qreal off)
{
    QPen pen(colorFromHexString(color), 1);
    pen.setDashPattern({on, off});
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

QuessaMouseRadarView::QuessaMouseRadarView(QWidget *parent) : QWidget(parent)
{
    mouseImageView = new KImageView(QStringLiteral("quessaMouse_Home"), this);
    mouseImageView->resize(134, 240);
}

QList<int> QuessaMouseRadarView::ringRadii() { return {70, 90, 110, 130, 150, 170}; }

void QuessaMouseRadarView::resizeEvent(QResizeEvent *event)
{
    // The picture keeps its 134 x 240 while the view is that tall; a
    // shorter view shows it whole, smaller.
    const int h = std::clamp(height(), 0, 240);
    // Width follows height to keep the proportions, so a height of 120 gives 67. The view's own
    // width plays no part.
    const int w = qRound(134.0 * h / 240);
    mouseImageView->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    QWidget::resizeEvent(event);
}

void QuessaMouseRadarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(dashedGuide(QStringLiteral("#0B3948"), 2, 4));
    QColor c = p.pen().color();
    c.setAlphaF(0.72);
    QPen pen = p.pen();
    pen.setColor(c);
    p.setPen(pen);
    // The QRectF keeps the half pixel that QRect::center() would round away. The radii do not
    // scale, so the outer ring needs a view of about 340 each way to show whole.
    const QPointF centre = QRectF(rect()).center();
    for (int r : ringRadii())
        p.drawEllipse(centre, r, r);
}

QuessaMouseLEDView::QuessaMouseLEDView(QWidget *parent)
    : QWidget(parent), color(colorFromHexString(QStringLiteral("#E4C52E")))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF QuessaMouseLEDView::bodyRect() const
{
    const QPointF c = QRectF(rect()).center();
    return {c.x() - 5.5, c.y() - 2.75, 11, 5.5};
}

void QuessaMouseLEDView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // The glow fades to zero alpha at half the shorter side. The gradient holds its last colour
    // beyond that, so the corners of the filled rectangle stay clear.
    QRadialGradient glow(c, std::min(width(), height()) / 2.0);
    const qreal alphas[] = {0.55, 0.28, 0.08, 0.0};
    const qreal stops[] = {0.0, 0.4, 0.75, 1.0};
    for (int i = 0; i < 4; ++i)
        glow.setColorAt(stops[i], withAlpha(color, alphas[i]));
    p.fillRect(rect(), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(bodyRect(), 2.5, 2.5);
    p.setBrush(QColor(255, 255, 255, 115));
    p.drawRoundedRect(bodyRect().adjusted(2, 1.2, -2, -1.2), 1.5, 1.5);
}

QuessaMouseTickLineView::QuessaMouseTickLineView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The added half puts the line through the middle of a pixel column: width 10 gives 5.5, width 11
// gives 6.5.
qreal QuessaMouseTickLineView::lineX() const { return std::round(width() / 2.0) + 0.5; }

void QuessaMouseTickLineView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(dashedGuide(QStringLiteral("#4A4A4A"), 2, 3));
    p.drawLine(QPointF(lineX(), 0), QPointF(lineX(), height()));
}

QuessaMouseAxisDiagramView::QuessaMouseAxisDiagramView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    mouseImage = new KImageView(QStringLiteral("quessaMouse_Home"), this);
    mouseImage->setFixedSize(56, 100);
    yLabel = makeQuessaMouseLabel(QStringLiteral("Y"), 13, QStringLiteral("#8A8A8A"), QFont::Normal, this);
    xLabel = makeQuessaMouseLabel(QStringLiteral("X"), 13, QStringLiteral("#8A8A8A"), QFont::Normal, this);
    yLabel->adjustSize();
    xLabel->adjustSize();
}

void QuessaMouseAxisDiagramView::resizeEvent(QResizeEvent *event)
{
    // Only the horizontal places follow the width. At 220 the middle is 110, the picture spans 82
    // to 138, and X starts at 185, 4 past the end of its axis.
    const int mid = width() / 2;
    mouseImage->move(mid - 28, 47);
    yLabel->move(mid - yLabel->width() / 2, 15);
    xLabel->move(mid + 75, 85);
    QWidget::resizeEvent(event);
}

QLineF QuessaMouseAxisDiagramView::verticalAxis() const
{
    const qreal x = std::round(width() / 2.0) + 0.5;
    return {x, 34, x, 153};
}

QLineF QuessaMouseAxisDiagramView::horizontalAxis() const
{
    const qreal mid = width() / 2.0;
    return {mid - 60, 93.5, mid + 71, 93.5};
}

void QuessaMouseAxisDiagramView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(dashedGuide(QStringLiteral("#4A4A4A"), 2, 3));
    p.drawLine(verticalAxis());
    p.drawLine(horizontalAxis());
}

QuessaMouseDPIKnobSlider::QuessaMouseDPIKnobSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent), knobColor(QColor(255, 204, 0))
{
    setMinimumHeight(knobSize + 4);
    setFocusPolicy(Qt::StrongFocus);
}

QRectF QuessaMouseDPIKnobSlider::barRect() const
{
    // The 10 taken off each end is half the knob, so the knob stays inside the view at both ends
    // of the range.
    const QRectF b(rect());
    return {b.left() + 10, b.center().y() - 2, b.width() - 20, 4};
}

QRectF QuessaMouseDPIKnobSlider::knobRect() const
{
    const QRectF bar = barRect();
    const double span = double(maximum()) - minimum();
    // An empty range would divide by zero, so the knob then rests at the left end. In a view 220
    // wide with range 100 to 12000, value 6050 gives fraction 0.5 and a knob centre at 110.
    const double f = span > 0 ? (double(value()) - minimum()) / span : 0.0;
    const QPointF c(bar.left() + bar.width() * f, bar.center().y());
    return {c.x() - knobSize / 2.0, c.y() - knobSize / 2.0, double(knobSize), double(knobSize)};
}

int QuessaMouseDPIKnobSlider::valueAt(qreal x) const
{
    const QRectF bar = barRect();
    // A view 20 wide or less leaves no bar to divide by.
    if (bar.width() <= 0)
        return minimum();
    const double f = std::clamp((x - bar.left()) / bar.width(), 0.0, 1.0);
    // Reverses knobRect(): in the same 220-wide view, x = 60 gives 0.25 and so 3075. The result is
    // not rounded to the slider's step.
    return minimum() + int(std::lround(f * (double(maximum()) - minimum())));
}

void QuessaMouseDPIKnobSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    p.setPen(Qt::NoPen);
    p.setBrush(colorFromHexString(QStringLiteral("#3A3A3A")));
    p.drawRoundedRect(bar, 2, 2);
    const QRectF knob = knobRect();
    p.setBrush(knobColor);
    p.drawRoundedRect(knob, 5, 5);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(knob.adjusted(-2, -2, 2, 2), 6, 6);
    }
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(knob, Qt::AlignCenter, knobTitle);
}

void QuessaMouseDPIKnobSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    event->accept();
    // The slider must be down before it moves, or sliderMoved would not be emitted for this first
    // jump. The base handler is bypassed because it tests the press against the style's own groove
    // and handle, not the bar drawn here.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position().x()));
}

void QuessaMouseDPIKnobSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    event->accept();
    setSliderPosition(valueAt(event->position().x()));
}

void QuessaMouseDPIKnobSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The last position is set before the slider is let go, so listeners to sliderReleased find it
    // already in place.
    setSliderPosition(valueAt(event->position().x()));
    setSliderDown(false);
}
