#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>

class KImageView;
class QLabel;

// A trigger's gauge: a grey quarter circle of radius 116 as the track, the
// trigger's active range (startValue..endValue, fractions of full travel)
// over it in blue, and a dot on the arc at the current travel with the
// travel inside the range in percent beside it. The left gauge's arc runs
// from its right end up to the top left, the right gauge's mirrored.
//
// Geometry is in the gauge's own coordinates (origin lower left, y up) for
// a 116-point design square; the arc and dot lie in the band y = 116 ..
// 232 above that square, so the widget is 232 high with the band in its
// upper half and the design square in its lower half.
class CurvesView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double side = 116;

    explicit CurvesView(QWidget *parent = nullptr);

    bool isLeft = true;
    double startValue = 0;
    double endValue = 1;
    double currentValue = 0; // the raw trigger value / 255

    // Queues updateDotPosition(); may be called from any thread. The arcs
    // are redrawn when the page calls update() after changing the range.
    void refreshCurve();
    void updateDotPosition();
    void updatePercentageLabel();

    // The shown percentage and picture for a travel v in the range s..e on
    // the platform (Switch shows 100 anywhere in the range): none while v is
    // 0 or below the range.
    static std::optional<int> percentage(double v, double s, double e, bool switchPlatform);
    // The dot's centre (y up) for travel v in a W x H design square.
    static QPointF dotCentre(double v, bool left, double W, double H);
    // The label's origin (y up) beside a dot centred at `dot`.
    static QPointF labelOrigin(QPointF dot, QSizeF label, bool left);

    QPointF dotCentre() const;
    QString dotImageName() const;
    bool isLabelShown() const;
    QString labelText() const;
    QPointF labelOriginShown() const; // y up

    QSize sizeHint() const override { return {int(side), int(2 * side)}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF toWidget(QPointF p) const { return {p.x(), 2 * side - p.y()}; }

    KImageView *m_dot;
    QLabel *m_label;
    QPointF m_dotCentre;
};
