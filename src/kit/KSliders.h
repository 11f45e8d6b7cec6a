#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>

// A gradient of evenly spaced colours (location 0 is the first colour,
// location 1 the last). Empty gradients are invalid and draw nothing.
class KGradient
{
public:
    KGradient() = default;
    explicit KGradient(QList<QColor> colors) : m_colors(std::move(colors)) {}
    static KGradient single(const QColor &color) { return KGradient({color}); }

    bool isValid() const { return !m_colors.isEmpty(); }
    const QList<QColor> &colors() const { return m_colors; }
    // The interpolated colour at `location` (clamped to 0..1; NaN reads as
    // 0). An invalid gradient gives white.
    QColor colorAt(double location) const;
    // A linear gradient from `from` (location 0) to `to` (location 1).
    QLinearGradient linear(QPointF from, QPointF to) const;

private:
    QList<QColor> m_colors;
};

// The blue brightness ramp: 101 colours of the standard blue's hue with
// brightness 0 (black) to 1 (full blue).
KGradient blueBrightnessRamp();

// Base of the kit's self-drawn sliders: a double value kept inside
// [minValue, maxValue] (a NaN or a value outside the range is clamped; a
// maximum below the minimum is taken as equal to it). The user drags the
// knob or clicks the track; the action `sliderValueChanged` runs on every
// change while dragging when `continuous`, else once on release. The
// slider takes the keyboard focus (Tab or a click): Left/Down and
// Right/Up move the value by `keyStep`, PageDown/PageUp by `pageStep`
// (both fractions of the range), Home and End to the ends; a key that
// changes the value runs the action once, as a release does.
class KAbstractSlider : public QWidget
{
    Q_OBJECT
public:
    explicit KAbstractSlider(QWidget *parent = nullptr);

    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    void setMinValue(double v);
    void setMaxValue(double v);
    void setRange(double min, double max);

    double doubleValue() const { return m_value; }
    void setDoubleValue(double v);
    float floatValue() const { return float(m_value); }
    int integerValue() const;
    void setIntegerValue(int v) { setDoubleValue(v); }

    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool on) { m_continuous = on; }

    // The keyboard's steps, as fractions of the range.
    double keyStep = 0.01;
    double pageStep = 0.1;

    // True when taller than wide.
    bool isVertical() const { return height() > width(); }

    // (value − min) / (max − min); 0 when the range is empty.
    double fraction() const;

    // Told the value after every user change, on the GUI thread.
    std::function<void(double)> onValueChanged;

    // The rectangle the knob travels along; innerRect is what the last
    // paint used.
    virtual QRectF travelRect() const;
    QRectF innerRect;
    // Where a press grabs the knob instead of jumping to the point.
    virtual QRectF knobRect() const;

    // The value a point on the travel rectangle stands for.
    double valueAtPoint(QPointF p) const;

signals:
    void valueChanged(double value);

protected:
    // The action: reports the value (and repaints).
    virtual void sliderValueChanged();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void trackTo(QPointF p);

    double m_min = 0;
    double m_max = 1;
    double m_value = 0;
    bool m_continuous = true;
    bool m_tracking = false;
    QPointF m_grabOffset;
};

// Horizontal (or vertical when taller than wide) bar with fixed value marks
// (100 to 26000), an active and an inactive part and a label on the knob;
// outlined while it has the keyboard focus.
class KSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    explicit KSlider(QWidget *parent = nullptr);

    QColor barBackgroundColor = Qt::darkGray; // stored, not drawn
    QColor activeBarColor = Qt::lightGray;
    QColor inactiveBarColor = Qt::blue;
    QString showLabel;
    KGradient barGradient;
    QColor knobColor = Qt::white;
    bool knobColorFromLocation = true;
    double bezelMargin = 8; // stored, not drawn

    // The end colour of `barGradient`; setting it makes a one-colour gradient.
    QColor barColor() const { return barGradient.colorAt(1.0); }
    void setBarColor(const QColor &c) { barGradient = KGradient::single(c); update(); }

    QRectF travelRect() const override;
    QSize sizeHint() const override { return {260, 40}; }

protected:
    virtual void drawMarks(class QPainter &p);
    void paintEvent(QPaintEvent *event) override;
    void sliderValueChanged() override;
};

// Knob and track geometry of KColorSlider.
struct KColorSliderCell
{
    double visualHeight = 10; // stored, not read
    double knobGrabMargin = 3;
    // The 8 x 8 knob square at `fraction` grown by the grab margin.
    QRectF knobRect(const QRectF &bounds, double fraction) const;
};

// Thin (5 pt) horizontal bar with an 8 pt knob, ringed while it has the
// keyboard focus.
class KColorSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    explicit KColorSlider(QWidget *parent = nullptr);

    QColor barBackgroundColor = Qt::darkGray;
    QColor activeBarColor = Qt::lightGray;
    QColor inactiveBarColor = Qt::blue;
    KGradient barGradient;
    QColor knobColor = Qt::white;
    bool knobColorFromLocation = true;
    double bezelMargin = 8;
    KColorSliderCell cell;

    QColor barColor() const { return barGradient.colorAt(1.0); }
    void setBarColor(const QColor &c) { barGradient = KGradient::single(c); update(); }

    QRectF travelRect() const override;
    QRectF knobRect() const override;
    QSize sizeHint() const override { return {200, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Knob and hit geometry of KVerticalSlider.
struct KVerticalSliderCell
{
    double hotZonePadding = 8;
    double knobGrabMargin = 3;
    QRectF trackRect(const QRectF &bounds) const;
    QRectF knobRect(const QRectF &bounds, double fraction) const;
};

// Vertical bar with a ring knob and a hit zone `hotZonePadding` wider than
// the bar on every side (presses on the parent inside that zone reach the
// slider while it is enabled); outlined while it has the keyboard focus.
class KVerticalSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    explicit KVerticalSlider(QWidget *parent = nullptr);

    KGradient barGradient;
    QColor knobColor = Qt::white;      // stored, not drawn
    bool knobColorFromLocation = true; // stored, not drawn
    double bezelMargin = 8;            // stored, not drawn
    KVerticalSliderCell cell;

    double hotZonePadding() const { return m_hotZonePadding; }
    void setHotZonePadding(double v);

    QColor barColor() const { return barGradient.colorAt(1.0); }
    void setBarColor(const QColor &c) { barGradient = KGradient::single(c); update(); }

    // Whether a point in the parent's coordinates falls in the widened hit
    // zone (always false while disabled).
    bool hitZoneContains(QPointF parentPoint) const;
    // The y of the drawn ring's centre line.
    double knobLineY() const;

    QRectF travelRect() const override;
    QRectF knobRect() const override;
    QSize sizeHint() const override { return {30, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void watchParent();
    double m_hotZonePadding = 8;
    QWidget *m_watched = nullptr;
};

// Pill-shaped track filled with a colour gradient (black to white by
// default) and a knob filled with the colour under it; the pill is outlined
// while it has the keyboard focus.
class KBrightnessSlider : public KAbstractSlider
{
    Q_OBJECT
public:
    explicit KBrightnessSlider(QWidget *parent = nullptr);

    QList<QColor> gradientColors{Qt::black, Qt::white};
    double bezelMargin = 0; // stored, not read

    // The track's colours, black first when `prependBlack`.
    void setGradient(const QList<QColor> &colors, bool prependBlack);
    // The knob's fill: the gradient at the knob's fraction (white without
    // a gradient).
    QColor knobFillColor() const;

    QRectF travelRect() const override;
    QSize sizeHint() const override { return {200, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
