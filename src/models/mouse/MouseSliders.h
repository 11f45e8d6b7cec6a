#pragma once

// The mouse pages' sliders, shared with the Tamsk mouse pages.
//
// KMouseSlider: the DPI slider. Its value stays 0-1; a position becomes a
// DPI through its scale (MousePageRules::DpiScale), reported to
// `onValueChanged` in steps of 50, at least 50 and at most the scale's
// last mark. It draws a bar split at the knob, the seven scale marks with
// their values, a round knob (its colour taken from `barGradient` at its
// position while `knobColorFromLocation`) and `showLabel` on the knob. A
// sensor with another scale is a declaration:
//
//     auto *s = new KMouseSlider(page, MousePageRules::DpiScale{{50, 1000, 2000, 3000, 4000, 8000, 12000}});
//
// KSpeedSlider: the same bar without scale or text; reports its raw
// position (0-1). MouseSpeedSliderView: a title, "慢" and "快" around one.
//
// KCustomSlider and CustomSpeedSliderView: a slider of whole steps (15 by
// default: 0-14) whose knob snaps from tick to tick; the row reports each
// new step to `onValueChanged`. Another count of steps is a declaration:
// `new CustomSpeedSliderView(page, 11)` gives steps 0-10.
//
// Keyboard: Left and Right (Down and Up) move the knob a step (the DPI
// slider: 50 DPI), Home and End to its ends; each move is reported.

#include "models/mouse/MousePageRules.h"

#include "kit/KSliders.h"

#include <QWidget>

class QLabel;

class KMouseSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    explicit KMouseSlider(QWidget *parent = nullptr, MousePageRules::DpiScale scale = MousePageRules::mouseDpiScale());

    QColor barBackgroundColor = Qt::darkGray; // kept, not drawn
    QColor activeBarColor = Qt::lightGray;
    QColor inactiveBarColor = Qt::blue;
    QString showLabel;
    // When set (a slider of one sensor axis: "X", "Y"), the knob shows it
    // in place of the value.
    QString axisLabel;
    KGradient barGradient;
    QColor knobColor = Qt::white;
    bool knobColorFromLocation = true;
    const MousePageRules::DpiScale scale;

    QColor barColor() const { return barGradient.colorAt(1.0); }
    void setBarColor(const QColor &c);
    // The look the mouse pages give it: a "#7D7D7D" knob, "#296785" left of
    // it and white at 0.2 right of it.
    void applyMouseLook();

    // The DPI a position stands for, as reported.
    int dpiAt(double position) const { return MousePageRules::positionToDpi(position, scale); }
    // Puts the knob on `dpi` without reporting it.
    void showDpi(int dpi);
    // The x of each scale mark on the last paint.
    QList<double> markPositions() const;

    // Height of the band over the bar that holds the scale's values.
    static constexpr int scaleBand = 20;
    QRectF travelRect() const override;
    QSize sizeHint() const override { return {600, 56}; }

protected:
    void sliderValueChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class KSpeedSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    explicit KSpeedSlider(QWidget *parent = nullptr);

    QColor barBackgroundColor = Qt::darkGray;
    QColor activeBarColor = Qt::lightGray;
    QColor inactiveBarColor = Qt::white;
    KGradient barGradient;
    QColor knobColor = Qt::white;
    bool knobColorFromLocation = true;

    QRectF travelRect() const override;
    QSize sizeHint() const override { return {200, 10}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// A title, the captions "慢" and "快", and a KSpeedSlider under them.
class MouseSpeedSliderView : public QWidget
{
    Q_OBJECT
public:
    explicit MouseSpeedSliderView(QWidget *parent = nullptr);
    KSpeedSlider *kSlider;
    QLabel *titleLb;
    QLabel *leftLb;
    QLabel *rightLb;
    void refreshUI();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// Whole steps 0 .. segmentCount - 1; the knob snaps to the nearest tick.
class KCustomSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    // The track runs `knobMargin` in from either end, so the knob is whole
    // on the first and the last tick.
    static constexpr int knobMargin = 5;
    explicit KCustomSlider(QWidget *parent = nullptr, int segmentCount = 15);
    const int segmentCount;

    // The step under x, measured from the track's left end:
    // round(x / (track width / intervals)), within range.
    int stepAt(double x) const;
    int step() const { return int(std::lround(doubleValue())); }
    // The knob's rectangle: 10 x 20 centred on its tick.
    QRectF knobRect() const override;
    QRectF travelRect() const override { return QRectF(rect()).adjusted(knobMargin, 0, -knobMargin, 0); }
    // Whether tick i shows blue.
    bool tickFilled(int i) const { return step() >= i; }
    QSize sizeHint() const override { return {140, 20}; }

protected:
    void sliderValueChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_reported = -1;
};

// A title, "慢" and "快", and a KCustomSlider under them; reports each new
// step (a whole number) to `onValueChanged`.
class CustomSpeedSliderView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomSpeedSliderView(QWidget *parent = nullptr, int segmentCount = 15);
    KCustomSlider *slider;
    QLabel *titleLb;
    QLabel *leftLb;
    QLabel *rightLb;
    std::function<void(double)> onValueChanged;
    // Shows a stored step without reporting it.
    void setStep(int step);
    void refreshUI();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
