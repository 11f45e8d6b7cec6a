#pragma once

#include "kit/KSliders.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class RangeSlider;

// The kit's title label: left-aligned, 18 pt, white, no border or
// background; pages set its text.
QLabel *makeTitleLabel(QWidget *parent = nullptr);

// A title above a two-knob range slider; pages configure and read
// `kSlider` themselves. The slider's value labels (under its knobs, below
// the row) are drawn on the row's parent.
class CustomSliderAndTextView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomSliderAndTextView(QWidget *parent = nullptr);

    RangeSlider *kSlider;
    int sliderValue = 0; // kept for the page; the row never reads it
    QLabel *titleLb;

    QSize sizeHint() const override { return {320, 65}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
};

// Drawing of the six-level bar (levels 0 to 5): five segments, lit up to
// the current level in "#80D5FF", a white dot and the level number at each
// level position, and a rounded "#80D5FF" knob.
class CustomLevelSliderCell
{
public:
    struct Segment {
        QRectF rect;
        bool lit;
    };
    // The step between level positions, which is also a segment's width:
    // R.width / 5 − 3.
    static double step(const QRectF &barRect);
    // The six segments for fraction `f` (the last one has no width).
    static QList<Segment> segments(const QRectF &barRect, double f);
    // Where level i's dot (diameter 8) and number stand.
    static QRectF dotRect(const QRectF &barRect, int i);
    void drawBar(QPainter &p, const QRectF &barRect, double f) const;
    void drawKnob(QPainter &p, const QRectF &knobRect) const;
};

// The level slider the row shows, drawn by its cell.
class KLevelSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    explicit KLevelSlider(CustomLevelSliderCell *cell, QWidget *parent = nullptr);
    QRectF barRect() const;
    QRectF travelRect() const override;
    QRectF knobRect() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CustomLevelSliderCell *m_cell;
};

// A title above a six-level slider (levels 0 to 5). The page writes
// `sliderValue` and calls refreshSlider() to show a level; the user's
// release of the knob picks the nearest level and reports it through
// `handlerSliderValue`.
class CustomLevelSliderAndTextView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomLevelSliderAndTextView(QWidget *parent = nullptr);

    QLabel *titleLb;
    KLevelSlider *slider;
    CustomLevelSliderCell sCell;
    // The level as pages and the row see it; may hold a number outside
    // 0..5, which is shown clamped.
    int sliderValue = 0;
    std::function<void(int)> handlerSliderValue;

    // Shows sliderValue (clamped to 0..5) after the current event.
    void refreshSlider();
    // Takes the slider's integer value as the level and reports it.
    virtual void sliderValueChangeWithSlider(KAbstractSlider *s);

    QSize sizeHint() const override { return {320, 70}; }

protected:
    virtual void setupUI();
    // The release action: nearest level, halves away from zero.
    virtual void sliderValueChanged(KAbstractSlider *s);
    void resizeEvent(QResizeEvent *event) override;
};
