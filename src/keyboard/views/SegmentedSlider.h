#pragma once

#include "kit/KSliders.h"

#include <QList>
#include <QRectF>

class QPainter;

// Drawing of a segmented slider bar: `steps` positions along the bar, the
// segments before the current value lit in "#80D5FF", the others light
// grey, a white dot and the position's number (1 to steps) at each
// position. Only the bar is drawn by the cell; the knob is the slider's.
class SegmentedSliderCell
{
public:
    struct Segment {
        QRectF rect;        // the filled part (the last one has no width)
        bool lit = false;   // drawn in the active colour
        QRectF dot;         // white circle, diameter 5
        QPointF numberAt;   // top-left corner of the position's number
    };

    // The five-step cell of the volume panel: segments of R.width / 4 − 2,
    // following each other at that pitch.
    static SegmentedSliderCell fiveStep();
    // The ten-step cell of the speed sliders: nine segments spanning R.
    static SegmentedSliderCell tenStep();

    int steps() const { return m_steps; }
    // The segments for the bar rectangle R and fraction f of the value
    // between minimum and maximum.
    QList<Segment> segments(const QRectF &barRect, double f) const;
    // Draws the bar; an inactive or missing painter draws nothing.
    void drawBar(QPainter *p, const QRectF &barRect, double f) const;

private:
    SegmentedSliderCell(int steps, double shrink) : m_steps(steps), m_shrink(shrink) {}
    int m_steps;
    double m_shrink; // taken off each segment's width and pitch
};

// A slider drawn by a segmented cell: the integer positions minimum to
// maximum, a round white knob on the bar.
class SegmentedSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    explicit SegmentedSlider(SegmentedSliderCell cell, QWidget *parent = nullptr);

    const SegmentedSliderCell &cell() const { return m_cell; }
    // Where the bar stands inside the slider.
    QRectF barRect() const;
    QRectF travelRect() const override;
    QRectF knobRect() const override;
    QSize sizeHint() const override { return {260, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Left/Down and Right/Up move one position and report it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    SegmentedSliderCell m_cell;
};
