#pragma once

#include "kit/ColorMapView.h"
#include "kit/ColorModel.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ColorPicker;

// The round cursor over the colour map: an 18 pt colour disc on a 20 pt
// white disc, enlarged by 1.6 while it is dragged, ringed in blue while the
// wheel has the keyboard focus. Its widget is larger than the disc so the
// enlarged disc fits; it is placed by its centre.
class ColorMapCursor : public QWidget
{
    Q_OBJECT
public:
    explicit ColorMapCursor(QWidget *parent = nullptr);

    void set(const HSVColor &color);
    QColor color() const { return m_color; }
    void startEditing();
    void endEditing();
    double scale() const { return m_scale; }
    // Puts the disc's centre on `p` (parent coordinates).
    void centreOn(QPointF p);
    QPointF centre() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
    double m_scale = 1.0;
};

// The brightness strip: 20 bands of the current hue and saturation from
// bright (top) to black (bottom) in a 200 pt tall scrolling column; the
// brightness shown is the one at the strip's middle line. Clicking or
// scrolling moves the strip only and reports nothing.
class BrightnessSlider : public QWidget
{
    Q_OBJECT
public:
    explicit BrightnessSlider(QWidget *parent = nullptr);

    QPointer<ColorPicker> delegate; // set by the picker, never called
    std::optional<double> initialBrightness;

    static constexpr int kScaleCount = 20;
    static constexpr double kDocumentHeight = 200;

    // Band colours, index 0 at the top.
    const QList<QColor> &scales() const { return m_scales; }
    void set(HRColorSpace colorSpace, double hue, double saturation);
    // Scrolls so brightness b sits at the middle line; before the strip has
    // a size the value waits for its first layout (only the last one).
    void setBrightness(double b);
    // The click handler: scrolls to the clicked point.
    void handleTap(QPointF point);

    // Vertical scroll position of the content (the content view's bounds
    // origin) and the top inset (half the strip's height).
    double contentOffsetY() const { return m_contentY; }
    double topInset() const { return height() / 2.0; }

    QSize sizeHint() const override { return {60, 160}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QList<QColor> m_scales;
    double m_contentY = 0;
    bool m_laidOut = false;
};

// A small value badge; created and sized by the picker but never shown.
class BrightnessCursor : public QWidget
{
    Q_OBJECT
public:
    explicit BrightnessCursor(QWidget *parent = nullptr);
    QLabel *label;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The colour wheel: a hue/saturation map with a round cursor and a
// brightness strip. A click on the map or a drag of the cursor changes hue
// and saturation (brightness kept); pages set the colour with set() or by
// writing hsvColor and calling updateCursors(). Every update ends in one
// call of `handlerColorComplete`; a new size only places the cursors again
// (the colour is the same, so nobody is told).
//
// Keyboard: Tab reaches the wheel (named "Colour wheel"); Right/Left turn
// the hue by a 72nd of the circle, PageUp/PageDown by a 12th, Up/Down
// raise and lower the saturation by 0.05, Home and End take it to the
// centre and the rim. A key that changes the colour acts as a click on the
// map does.
class ColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPicker(QWidget *parent = nullptr);

    std::optional<HRColorSpace> colorSpace;
    BrightnessCursor *brightnessCursor;
    BrightnessSlider *brightnessSlider;
    ColorMapView *colorMap;
    ColorMapCursor *colorMapCursor;
    std::function<void(const HSVColor &)> handlerColorComplete;
    std::optional<HSVColor> prevFeedbackedHSV;
    std::optional<HSVColor> prevSentActionHSV;

    // The current colour (white, matched through Display P3, until set).
    HSVColor &hsvColor();
    void setHsvColor(const HSVColor &c) { m_hsv = c; }
    // The display colour of hsvColor.
    QColor color();

    void set(const QColor &color, HRColorSpace space);
    void updateCursors(bool updateBrightness);

    // The opacity the map's colours are shown with (the brightness).
    double colorMapOpacity() const { return m_mapOpacity; }

    // The map gestures, as the mouse handlers run them: a click on the map
    // at a point (map coordinates), and one step of a cursor drag.
    enum class PanState { began, changed, ended, cancelled };
    void handleColorMapTap(QPointF mapPoint);
    void handleColorMapPan(PanState state, QPointF mapPoint);

    QSize sizeHint() const override { return {280, 220}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Places the cursors and the strip for hsvColor.
    void placeCursors(bool updateBrightness);

    void takeColorAt(QPointF mapPoint);
    void recordGesture();

    std::optional<HSVColor> m_hsv;
    double m_mapOpacity = 1.0;
    QWidget *m_shade = nullptr;
    QPointF m_pressAt;
    bool m_mapPressed = false;
    bool m_panning = false;
};
