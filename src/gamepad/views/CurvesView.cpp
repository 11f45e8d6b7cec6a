/*
 * Shows a trigger's travel as a dot and a percentage on a quarter circle, over painted arcs for
 * the track and the active range. Positions are worked out with y up and flipped by toWidget()
 * just before use. The page sets the public values and then asks for a refresh: the dot and label
 * are child widgets moved by updateDotPosition(), which stores the dot's centre before the label
 * is placed from it, while the arcs change only on a repaint.
 */
#include "gamepad/views/CurvesView.h"

#include <algorithm>

#include "kit/KImageView.h"

#include "device/GamepadManager.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <numbers>
#include <optional>

CurvesView::CurvesView(QWidget *parent)
    : QWidget(parent), m_dot(new KImageView(QStringLiteral("undot"), this)), m_label(new QLabel(this))
{
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 25px;"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    resize(sizeHint());
    updateDotPosition();
}

std::optional<int> CurvesView::percentage(double v, double s, double e, bool switchPlatform)
{
    // Zero is tested apart because a range starting at 0 would otherwise count a released trigger
    // as inside it.
    if (v == 0 || v < s)
        return std::nullopt;
    if (v > e || switchPlatform || e <= s)
        return 100; // a range of no width: reaching it is full travel
    // Travel 0.625 in the range 0.25..0.75 gives 0.375 / 0.5, shown as 75. The checks above keep
    // the divisor positive.
    return int(std::trunc((v - s) / (e - s) * 100.0));
}

QPointF CurvesView::dotCentre(double v, bool left, double W, double H)
{
    // The left angle grows from 0 to 90 degrees, the right one falls from 180 to 90. With a side
    // of 116 the left dot goes from (116, 116) at rest to (0, 232) at full travel, the right one
    // from (0, 116) to (116, 232). W is the radius on both axes.
    const double a = left ? v * std::numbers::pi / 2 : std::numbers::pi - v * std::numbers::pi / 2;
    const double cx = left ? 0 : W;
    return {cx + std::cos(a) * W, H + std::sin(a) * W};
}

QPointF CurvesView::labelOrigin(QPointF dot, QSizeF label, bool left)
{
    const double x = left ? dot.x() + 20 : dot.x() - label.width() - 20;
    // This is the label's bottom edge, as y points up: a label 30 high starts level with the dot's
    // centre.
    return {x, dot.y() + label.height() / 2 - 15};
}

void CurvesView::refreshCurve()
{
    QPointer<CurvesView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // The travel is read when the queued call runs, not when it was queued.
            if (self)
                self->updateDotPosition();
        },
        Qt::QueuedConnection);
}

void CurvesView::updateDotPosition()
{
    const QPointF c = dotCentre(currentValue, isLeft, side, side);
    m_dotCentre = QPointF(std::trunc(c.x()), std::trunc(c.y()));
    // Half the 60 x 60 picture is taken off so that its middle lies on the arc.
    const QPointF topLeft = toWidget(m_dotCentre) - QPointF(30, 30);
    m_dot->setGeometry(QRect(topLeft.toPoint(), QSize(60, 60)));
    updatePercentageLabel();
}

void CurvesView::updatePercentageLabel()
{
    const bool switchPlatform = GamepadManager::shared().currentPlatform == GamepadMode::switchMode;
    const std::optional<int> p = percentage(currentValue, startValue, endValue, switchPlatform);
    m_dot->setImageName(p ? QStringLiteral("dot") : QStringLiteral("undot"));
    m_label->setVisible(p.has_value());
    m_label->setText(QString::number(p.value_or(0)));
    // The label takes its new text's size first, as the placement below depends on its width and
    // height.
    m_label->adjustSize();
    const QPointF origin = labelOrigin(m_dotCentre, m_label->size(), isLeft);
    // Adding the height turns the bottom edge into the top edge that move() needs. At full travel
    // a label 30 high comes out at -30 and is clamped to 0.
    const QPointF topLeft = toWidget(QPointF(origin.x(), origin.y() + m_label->height()));
    // Near the arc's far end the label would stand above the view and be
    // cut off: it stays inside, beside the dot.
    const int y = std::clamp(int(topLeft.y()), 0, std::max(0, height() - m_label->height()));
    m_label->move(int(topLeft.x()), y);
}

QPointF CurvesView::dotCentre() const { return m_dotCentre; }
QString CurvesView::dotImageName() const { return m_dot->imageName(); }
// Reads the label's own flag, so the answer holds even while the gauge's page is not on screen.
bool CurvesView::isLabelShown() const { return !m_label->isHidden(); }
QString CurvesView::labelText() const { return m_label->text(); }
QPointF CurvesView::labelOriginShown() const
{
    return {double(m_label->x()), 2 * side - m_label->y() - m_label->height()};
}

void CurvesView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The quarter circle of radius 116 around (0, 116) or (116, 116), y up.
    const QPointF centre = toWidget(QPointF(isLeft ? 0 : side, side));
    const QRectF circle(centre.x() - side, centre.y() - side, 2 * side, 2 * side);
    // Qt angles: degrees counter-clockwise from 3 o'clock, in 1/16ths.
    const auto arc = [&](double fromFraction, double toFraction) {
        const double from = isLeft ? fromFraction * 90 : 180 - fromFraction * 90;
        // The right gauge sweeps clockwise, hence the negative span: 0.25..0.75 starts at 157.5
        // degrees and spans -45.
        const double span = (isLeft ? 1 : -1) * (toFraction - fromFraction) * 90;
        p.drawArc(circle, int(std::lround(from * 16)), int(std::lround(span * 16)));
    };
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 4.0));
    arc(0, 1);
    p.setPen(QPen(QColor(0x80, 0xD5, 0xFF), 4.0));
    arc(startValue, endValue);
}
