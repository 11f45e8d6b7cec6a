#pragma once

#include "kit/ColorModel.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

// The model of the hue/saturation disc: the angle is the hue (0 to the right
// of the centre, growing counter-clockwise as displayed) and the distance
// from the centre the saturation (0 at the centre, 1 on the rim).
class HRColorMapModel
{
public:
    double center = 0.5;

    // sRGB until the wheel sets another space.
    HRColorSpace colorSpace()
    {
        if (!m_colorSpace)
            m_colorSpace = HRColorSpace::sRGB;
        return *m_colorSpace;
    }
    void setColorSpace(HRColorSpace space) { m_colorSpace = space; }

    // The disc image, `width` × `height` pixels (truncated), tagged with the
    // model's colour space; a null image when the buffer cannot be had.
    QImage colorMapImage(double width, double height);

private:
    std::optional<HRColorSpace> m_colorSpace;
};

// The result of a point lookup on the disc.
struct HueAndSaturation
{
    HRColorSpace colorSpace = HRColorSpace::sRGB;
    double hue = 0.0;
    double saturation = 0.0;
};

// The disc the colour wheel draws: the image inside a white ring on a black
// backing, rebuilt at every resize.
class ColorMapView : public QWidget
{
    Q_OBJECT
public:
    explicit ColorMapView(QWidget *parent = nullptr);

    HRColorMapModel &model() { return m_model; }
    double borderWidth() const { return m_borderWidth; }

    HRColorSpace colorSpace() { return m_model.colorSpace(); }
    // Sets the model's colour space and lays the map out again.
    void setColorSpace(HRColorSpace space);

    // The disc square in widget coordinates: side = min(w, h) − 6, centred.
    QRectF discRect() const;
    // Hue and saturation under `p` (widget coordinates, y downward). Points
    // outside the disc give saturation 1 on the same angle.
    HueAndSaturation hueAndSaturation(const QPointF &p);
    // The point of the disc that shows `hue` and `saturation` (the inverse).
    QPointF pointFor(double hue, double saturation) const;

    // The disc image at the current size (rebuilt when the size changed).
    const QImage &image();
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    HRColorMapModel m_model;
    double m_borderWidth = 3.0;
    QImage m_image;
    QSize m_imageFor;
    HRColorSpace m_imageSpace = HRColorSpace::sRGB;
};
