#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

// The light ring around a controller stick: one continuous ring between two
// radii, or 12 segments, on which the user picks parts of the ring.
//
// Segment i is centred at -90 - 30 x i degrees (mathematical angle, y
// pointing up): segment 0 points straight down and the numbers run
// clockwise on screen (down, left, up, right at 0, 3, 6, 9). A segment
// owns the 15 degrees either side of its centre, the drawn gaps included.
// The radii may exceed the widget; geometry is always taken from its
// centre, so a host makes the widget large enough for what it draws.
//
// A click on a segment selects just it; with Ctrl held it toggles it. A
// plain click off the ring clears the selection. A continuous ring reports
// [100] for any click. The host drives rectangle selection through
// selectSegments(). Keyboard: Tab gives focus, the arrow keys move a focus
// mark from segment to segment, Space toggles the marked segment (a
// continuous ring reports [100]). Every change reaches `onSegmentSelected`
// as the ascending list of selected segments.
class CircleRingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int segmentCount = 12;
    // What a continuous ring reports for a click.
    static constexpr int wholeRing = 100;

    explicit CircleRingView(QWidget *parent = nullptr);

    std::function<void(const QList<int> &)> onSegmentSelected;

    // Set when the ring takes part in a host's selection; never read here.
    bool isSelected = false;
    // Clicks, hovering and keys are ignored; host rectangles still select.
    bool isInteractionDisabled = false;

    double innerRadius() const { return m_innerRadius; }
    double outerRadius() const { return m_outerRadius; }
    void setRadii(double inner, double outer);
    bool isSegmented() const { return m_segmented; }
    void setSegmented(bool on);
    QColor ringColor() const { return m_ringColor; }
    void setRingColor(const QColor &c);
    QColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QColor &c);
    void setUseStroke(bool on, double width = 1);
    // Gap between drawn segments, in degrees.
    void setSegmentSpacing(double degrees);
    const QList<QColor> &segmentColors() const { return m_segmentColors; }
    // Ignored for an index outside the colour list.
    void setSegmentColor(const QColor &c, int index);

    QList<int> selectedSegments() const;
    std::optional<int> hoveredSegment() const { return m_hovered; }
    bool isHoveringRing() const { return m_hoveringRing; }
    int focusSegment() const { return m_focusSegment; }

    // The segment a point (widget coordinates) lies in, whatever its
    // distance from the centre, and whether it lies on the ring band.
    int segmentAt(const QPointF &p) const;
    bool isOnRing(const QPointF &p) const;

    // A click at `p`; additive = Ctrl held.
    void handleClick(const QPointF &p, bool additive);
    // Adds or removes segment i (0-11) and reports.
    void toggleSegment(int i);
    // Makes segment i (0-11) the whole selection and reports; when it was
    // the only selected segment the selection becomes empty.
    void selectOnly(int i);
    // Every segment with one of its 27 test points (9 angles across its 30
    // degrees at the outer, middle and inner radius) inside `rect` (widget
    // coordinates) is hit; the selection becomes the hits, or grows by them
    // when `additive`. A rectangle that hits nothing changes nothing and
    // reports nothing. Segmented rings only.
    void selectSegments(const QRectF &rect, bool additive);
    // Clears the selection without reporting (the host starts afresh).
    void clearSelection();
    // Drops per-mode state after a change of mode and redraws.
    void rebuildLayers();

    // The segment's sector in degrees (mathematical angles, y up).
    static double segmentCentreAngle(int i) { return -90.0 - 30.0 * i; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPointF centre() const;
    QPointF pointAt(double degrees, double radius) const;
    void handleHover(const QPointF &p);
    void report();

    double m_innerRadius = 8;
    double m_outerRadius = 10;
    double m_strokeWidth = 1;
    bool m_useStroke = false;
    bool m_segmented = false;
    double m_segmentSpacing = 5;
    QColor m_ringColor = QColor(255, 165, 0);
    QColor m_selectedColor = Qt::white;
    QList<QColor> m_segmentColors;
    QSet<int> m_selected;
    std::optional<int> m_hovered;
    bool m_hoveringRing = false;
    bool m_pressed = false;
    int m_focusSegment = 0;
};
