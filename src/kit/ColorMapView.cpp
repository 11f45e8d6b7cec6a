/*
 * Paints a hue and saturation disc and converts between points on it and colours. The angle gives
 * the hue and the distance from the centre the saturation, with discRect as the common geometry
 * for painting, hueAndSaturation and pointFor. The rendered image is cached together with the size
 * and colour space it was made for, and image() renders it again when either differs.
 */
#include "kit/ColorMapView.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Hue of the angle a = atan2(dy, dx) with dy growing downward: 0 to the
// right, 0.25 above, 0.5 left, 0.75 below.
double hueOfAngle(double a)
{
    // Above the centre a is -pi/2, which gives 0.25. Below it a is pi/2, and fmod yields -pi/2, so
    // a full turn is added to reach 0.75.
    double h = std::fmod(-a, kTwoPi);
    if (a > 0)
        h += kTwoPi;
    return h / kTwoPi;
}

} // namespace

QImage HRColorMapModel::colorMapImage(double width, double height)
{
    const int w = int(width);
    const int h = int(height);
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int r = 0; r < h; ++r) {
        uchar *line = image.scanLine(r);
        for (int c = 0; c < w; ++c) {
            const double dx = c / width - 0.5;
            const double dy = r / height - 0.5;
            // Pixels outside the disc, such as the corners at distance 0.707, are held at 0.5 and
            // get the fully saturated rim colour; paintEvent clips them away.
            const double radius = std::min(std::hypot(dx, dy), 0.5);
            const RGBColor rgb = RGBColor::fromHSV(hueOfAngle(std::atan2(dy, dx)), 2.0 * radius, 1.0);
            line[c * 3 + 0] = rgb.red;
            line[c * 3 + 1] = rgb.green;
            line[c * 3 + 2] = rgb.blue;
        }
    }
    // This only labels the pixels with their colour space; their values are not converted.
    image.setColorSpace(QColorSpace(colorSpace() == HRColorSpace::sRGB ? QColorSpace::SRgb
                                                                       : QColorSpace::DisplayP3));
    return image;
}

ColorMapView::ColorMapView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ColorMapView::setColorSpace(HRColorSpace space)
{
    m_model.setColorSpace(space);
    relayout();
}

QRectF ColorMapView::discRect() const
{
    // Leaves 3 pixels on each side for the ring drawn outside the disc. In a widget 6 pixels or
    // less across the side is zero or negative, which callers must check.
    const double side = std::min(width(), height()) - 6.0;
    return {(width() - side) / 2.0, (height() - side) / 2.0, side, side};
}

HueAndSaturation ColorMapView::hueAndSaturation(const QPointF &p)
{
    const QRectF disc = discRect();
    HueAndSaturation out;
    out.colorSpace = m_model.colorSpace();
    if (disc.width() <= 0)
        return out;
    const double dx = (p.x() - disc.left()) / disc.width() - 0.5;
    const double dy = (p.y() - disc.top()) / disc.height() - 0.5;
    // A point beyond the rim counts as saturation 1. On a disc 100 wide, a point 25 right of the
    // centre gives 2 x 0.25 = 0.5 and hue 0.
    out.saturation = 2.0 * std::min(std::hypot(dx, dy), 0.5);
    out.hue = hueOfAngle(std::atan2(dy, dx));
    return out;
}

QPointF ColorMapView::pointFor(double hue, double saturation) const
{
    const QRectF disc = discRect();
    // Negated because y grows downward: hue 0.25 becomes -90 degrees, which lies above the centre.
    const double a = -hue * kTwoPi;
    const double radius = std::clamp(saturation, 0.0, 1.0) / 2.0 * disc.width();
    return {disc.center().x() + radius * std::cos(a), disc.center().y() + radius * std::sin(a)};
}

void ColorMapView::relayout()
{
    const QRectF disc = discRect();
    m_image = disc.width() > 0 ? m_model.colorMapImage(disc.width(), disc.height()) : QImage();
    // Recorded for an empty image as well, so image() does not render again until the size or
    // colour space changes.
    m_imageFor = size();
    m_imageSpace = m_model.colorSpace();
    update();
}

const QImage &ColorMapView::image()
{
    // A hidden widget gets its resize event only when shown.
    if (m_imageFor != size() || m_imageSpace != m_model.colorSpace())
        relayout();
    return m_image;
}

void ColorMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ColorMapView::paintEvent(QPaintEvent *)
{
    const QRectF disc = discRect();
    if (disc.width() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Black backing inside a white ring.
    const QRectF ring = disc.adjusted(-1.5, -1.5, 1.5, 1.5);
    p.setPen(QPen(Qt::white, m_borderWidth));
    p.setBrush(Qt::black);
    p.drawEllipse(ring);
    // Calling image() first brings m_image up to date for the drawing below.
    if (!image().isNull()) {
        const double px = 1.0 / devicePixelRatioF();
        QPainterPath mask;
        mask.addEllipse(disc.adjusted(-px, -px, px, px));
        p.setClipPath(mask);
        p.drawImage(disc, m_image);
    }
}
