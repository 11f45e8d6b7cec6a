#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class JoyCrossLineShowView;
class KImageView;
class QLabel;

// A stick's ring: the range between the dead zone (innerRadius) and the
// outer range (outerRadius) as a translucent blue ring, a cross-hair in the
// centre, and on each update a line from the centre to the stick, a dot at
// the stick and how far the stick has travelled from the dead zone to the
// outer range in percent. Geometry is in the view's own coordinates with
// the origin at the lower left and y growing upward.
class CircleView : public QWidget
{
    Q_OBJECT
public:
    explicit CircleView(QWidget *parent = nullptr);

    double innerRadius = 0;
    double outerRadius = 0;
    // Set by the pages; the ring is drawn in its fixed colours.
    QColor fillColor = QColor(0, 0, 0, 64);
    // The stick's distance from the centre; beyond the outer range the
    // ring's outline is drawn 2.0 wide, else 0.5.
    double betweet = 0;

    // Queues one redraw of the line, dot and label for a stick at `end`
    // (start is the centre); may be called from any thread.
    void updateDisplay(double startX, double startY, double endX, double endY);

    // The shown percentage for a stick at distance `d`: none inside the dead
    // zone, else the truncated share of the range, 100 from 99 up (and for
    // a range of no width).
    static std::optional<int> percentage(double d, double inner, double outer);
    // Where the value label goes (its origin, y up) for the stick point,
    // the centre and the label size.
    static QPointF valueLabelOrigin(QPointF end, QPointF centre, QSizeF label);
    double outlineWidth() const { return outerRadius < betweet ? 2.0 : 0.5; }

    // Current state, for the pages and the tests.
    bool isDotShown() const;
    QPointF dotCentre() const { return m_end; }
    bool isLabelShown() const;
    QString labelText() const;
    QPointF labelOrigin() const; // y up

    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(QPointF start, QPointF end);
    QPointF toWidget(QPointF p) const { return {p.x(), height() - p.y()}; }

    JoyCrossLineShowView *m_crossLine;
    KImageView *m_dot;
    QLabel *m_valueLabel;
    bool m_hasLine = false;
    QPointF m_start;
    QPointF m_end;
};
