#pragma once

#include "kit/KSliders.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class KLayerView;
class QLabel;
class QLineEdit;

// The value controls of the Trevel lighting editor: a slider drawing its own
// bar and knob, an integer row of slider, number field and stepper kept in
// step, and the hue and saturation picker made of two such rows. They hold
// no device state and report through their callbacks; GUI thread only.

// A slider whose bar is a colour gradient or a filled track, with a small
// white knob. Its value is a double between its minimum and maximum; it
// reports every change while dragged (`onValueChanged`, inherited) and the
// value once more when the mouse button is released or a key moves it
// (`onValueCommitted`).
//
// Geometry: the knob travels along `innerRect`, the bounds less 3 points
// left and right; the bar is `barHeight` high around the vertical middle.
class STrevelGradientSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    // The bar: a left-to-right gradient of colours, or the grey track filled
    // up to the knob.
    struct Style
    {
        enum class Kind { gradient, track };
        Kind kind = Kind::track;
        QList<QColor> colors;

        static Style gradient(QList<QColor> colors) { return {Kind::gradient, std::move(colors)}; }
        static Style track() { return {}; }
    };

    explicit STrevelGradientSlider(QWidget *parent = nullptr);

    std::function<void(double)> onValueCommitted;

    // Replace, then update() to redraw.
    Style style;
    double barHeight = 16;
    double knobW = 6;
    double knobH = 16;

    // The bar (innerRect's width, barHeight high, centred vertically).
    QRectF barRect() const;
    // The knob's centre on the x axis: innerRect's left edge plus the
    // fraction of its width.
    double knobCenterX() const;
    // The colours the gradient style draws: the list itself with two or
    // more colours, the one colour twice, or two greys for none.
    QList<QColor> drawnGradientColors() const;

    QRectF travelRect() const override;
    QRectF knobRect() const override;
    QSize sizeHint() const override { return {200, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_pressed = false;
};

// The small up/down arrow pair beside a number field. Its integer value
// stays inside [minimum, maximum]; a click on the upper half adds one, on
// the lower half takes one away, and `action` runs after every click (also
// at a bound, where the value stays). Up and Down keys click it when it has
// the keyboard focus.
class STrevelStepper : public QWidget
{
    Q_OBJECT
public:
    STrevelStepper(int minimum, int maximum, int value, QWidget *parent = nullptr);

    std::function<void()> action;

    int value() const { return m_value; }
    // Clamped into the range; reports nothing.
    void setValue(int v);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    void increment();
    void decrement();

    QSize sizeHint() const override { return {13, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void step(int delta);

    int m_min;
    int m_max;
    int m_value;
};

// An integer row: an optional title, a slider, and a box with an editable
// number (followed by `valueSuffix`) and a stepper. Slider, stepper and
// field show the same value, except that while the user types the field
// keeps the raw text.
//
// Reports: `valueDidChange` for every intermediate value (slider moved,
// stepper clicked, a parsable text typed), `valueCommitted` when a change
// is complete (slider released, stepper clicked, editing ended). The title
// is a string-table key, localised when the row is built. A stepper
// click reports the change first, then the commit. Typed text counts when
// it is an optional sign and decimal digits, the suffix removed; it is
// clamped to the range.
class STrevelSliderWithNumber : public QWidget
{
    Q_OBJECT
public:
    STrevelSliderWithNumber(const QString &title, int minValue, int maxValue, int value, bool showTitle,
                            const QString &valueSuffix, QWidget *parent = nullptr);
    ~STrevelSliderWithNumber() override;

    std::function<void(int)> valueDidChange;
    std::function<void(int)> valueCommitted;

    QLabel *titleLabel;
    STrevelGradientSlider *slider;
    QLineEdit *numberField;
    STrevelStepper *stepper;
    KLayerView *fieldBg;
    const QString valueSuffix;
    const bool showTitle;
    const double knobHeight = 22;

    // Shows v (clamped) in slider, stepper and field; reports nothing.
    void setValue(int v);
    // The slider's value as the row reports it: rounded to the nearest
    // integer, halves away from zero.
    int roundedValue() const;

    // The field's text as a number in the range: the suffix removed, an
    // optional sign and decimal digits, clamped; nothing for other text.
    std::optional<int> parseFieldText(const QString &text) const;

    // The actions of the parts (slider, stepper, field).
    void sliderMoved();
    void sliderCommitted();
    void stepperChanged();
    void controlTextDidChange();
    void controlTextDidEndEditing();

    QSize sizeHint() const override { return {320, 44}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString textFor(int v) const { return QString::number(v) + valueSuffix; }
};

// The hue and saturation picker of the custom lighting mode: a hue row
// (0-360 degrees, a colour-wheel bar, the degree sign) over a saturation
// row (0-100 %, a bar from white to the chosen hue). It reports every
// intermediate value of either row; the owner composes the colour from
// `hue` and `saturation`.
class STrevelColorPickerSliders : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelColorPickerSliders(QWidget *parent = nullptr);

    std::function<void(double)> hueDidChange;
    std::function<void(int)> saturationDidChange;

    QLabel *hueLabel;
    QLabel *satLabel;
    STrevelSliderWithNumber *hueRow;
    STrevelSliderWithNumber *satRow;
    double hue = 279;
    int saturation = 80;

    // White to the current hue at full saturation and brightness.
    void updateSaturationGradient();
    // The hue wheel in 13 steps: hue i / 12 for i = 0..12, red back to red.
    static QList<QColor> hueGradientColors();

    QSize sizeHint() const override { return {360, 71}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
};
