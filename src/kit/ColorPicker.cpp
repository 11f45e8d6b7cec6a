/*
 * Turns mouse and keyboard input on a hue/saturation disc into one current HSV colour and draws
 * the controls that show it. eventFilter takes the mouse events of the map and the round cursor
 * and passes them to the tap and pan handlers, which store the colour through takeColorAt;
 * keyPressEvent stores it directly. Both paths then run updateCursors(), which places cursor,
 * shade and strip from m_hsv and calls the handler, and end in recordGesture(). Scrolling the
 * strip leaves m_hsv alone.
 */
#include "kit/ColorPicker.h"

#include "kit/KLayerView.h"
#include "platform/Localizer.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kCursorBox = 40; // room for the disc enlarged by 1.6

// Darkens the map's colours to the current brightness: the colours are
// drawn on black, so a black veil of alpha (1 − b) shows them at opacity b.
class MapShade : public QWidget
{
public:
    // As a child of the map the shade lies over the disc but under the round cursor, which is the
    // map's sibling. The cursor's own colour already includes the brightness, so it must not be
    // dimmed again.
    MapShade(ColorMapView *map, ColorPicker *picker)
        : QWidget(map)
        , m_map(map)
        , m_picker(picker)
    {
        // Clicks have to fall through to the map, because the picker's event filter watches the
        // map and not this widget.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double alpha = 1.0 - qBound(0.0, m_picker->colorMapOpacity(), 1.0);
        if (alpha <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, float(alpha)));
        p.drawEllipse(m_map->discRect());
    }

private:
    ColorMapView *m_map;
    ColorPicker *m_picker;
};

} // namespace

// --- ColorMapCursor -------------------------------------------------------

ColorMapCursor::ColorMapCursor(QWidget *parent)
    : QWidget(parent)
{
    resize(kCursorBox, kCursorBox);
}

void ColorMapCursor::set(const HSVColor &color)
{
    m_color = color.toColor();
    update();
}

void ColorMapCursor::startEditing()
{
    m_scale = 1.6;
    update();
}

void ColorMapCursor::endEditing()
{
    m_scale = 1.0;
    update();
}

void ColorMapCursor::centreOn(QPointF p)
{
    // The widget sits on whole pixels, so the centre can be off by up to half a pixel: p = (100.3,
    // 80) moves the box to (80, 60).
    move(int(std::lround(p.x() - kCursorBox / 2.0)), int(std::lround(p.y() - kCursorBox / 2.0)));
}

QPointF ColorMapCursor::centre() const
{
    // QRectF gives the true middle of the 40-wide box: at x = 80 it is 100, where the integer
    // QRect::center() would give 99.
    return QRectF(geometry()).center();
}

void ColorMapCursor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // At scale 1.6 the outer radius is 16; the focus ring adds 3 and half its 2-wide pen, reaching
    // 20, exactly half of kCursorBox. A larger scale needs a larger box or the ring is cut off.
    const double outer = 10 * m_scale, inner = 9 * m_scale;
    // Soft white shadow below the disc.
    QRadialGradient glow(c + QPointF(0, 2), outer + 3);
    glow.setColorAt(0.7, QColor::fromRgbF(1, 1, 1, 0.5f));
    glow.setColorAt(1.0, QColor::fromRgbF(1, 1, 1, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c + QPointF(0, 2), outer + 3, outer + 3);
    p.setBrush(Qt::white);
    p.drawEllipse(c, outer, outer);
    p.setBrush(m_color);
    p.drawEllipse(c, inner, inner);
    // The keyboard focus mark, the same blue as the buttons'.
    if (parentWidget() && parentWidget()->hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x40, 0xA0, 0xFF), 2));
        p.drawEllipse(c, outer + 3, outer + 3);
    }
}

// --- BrightnessSlider -----------------------------------------------------

BrightnessSlider::BrightnessSlider(QWidget *parent)
    : QWidget(parent)
{
    // Placeholder grey until the first set(). The list must not be empty, since set() and
    // paintEvent take the band count from its size and divide by it.
    for (int i = 0; i < kScaleCount; ++i)
        m_scales.append(QColor(65, 70, 77));
}

void BrightnessSlider::set(HRColorSpace colorSpace, double hue, double saturation)
{
    const int n = int(m_scales.size());
    // Fills from the bottom up: k = 0 puts black at index 19, k = 19 puts brightness 0.95 at index
    // 0. Full brightness has no band of its own.
    for (int k = 0; k < n; ++k)
        m_scales[n - 1 - k] = HSVColor(colorSpace, hue, saturation, double(k) / n).toColor();
    update();
}

void BrightnessSlider::setBrightness(double b)
{
    if (!m_laidOut || width() <= 0 || height() <= 0) {
        initialBrightness = b;
        return;
    }
    if (std::isnan(b))
        b = 0;
    // Content position (1 − b) × 200 has to lie on the middle line, half the height below the
    // scroll position. For b = 0.25 and a height of 160 this is 150 − 80 = 70.
    m_contentY = -(b - 1) * kDocumentHeight - topInset();
    update();
}

void BrightnessSlider::handleTap(QPointF point)
{
    double t = point.y();
    if (t <= 0)
        t = 0;
    else if (t > kDocumentHeight)
        t = kDocumentHeight;
    m_contentY = height() / 2.0 - t + 1;
    update();
}

void BrightnessSlider::resizeEvent(QResizeEvent *)
{
    m_laidOut = true;
    // Also serves a strip that was squeezed to zero width or height: setBrightness() parks the
    // value meanwhile, and the next usable size applies it.
    if (initialBrightness && width() > 0 && height() > 0) {
        const double b = *initialBrightness;
        initialBrightness.reset();
        setBrightness(b);
    }
}

void BrightnessSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double w = width();
    const double band = kDocumentHeight / m_scales.size();
    for (int i = 0; i < m_scales.size(); ++i)
        p.fillRect(QRectF((w - 40) / 2, band * i - m_contentY, 40, band), m_scales[i]);
    const QColor base = palette().color(QPalette::Base);
    QColor clear = base;
    clear.setAlpha(0);
    QLinearGradient top(0, 0, 0, 26);
    top.setColorAt(0, base);
    top.setColorAt(1, clear);
    p.fillRect(QRectF(0, 0, w, 26), top);
    QLinearGradient bottom(0, height(), 0, height() - 26);
    bottom.setColorAt(0, base);
    bottom.setColorAt(1, clear);
    p.fillRect(QRectF(0, height() - 26, w, 26), bottom);
}

void BrightnessSlider::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        handleTap(event->position());
}

void BrightnessSlider::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // The limits are the scroll positions of brightness 1 and 0 at the middle line. A usual wheel
    // notch of 120 moves the strip by 15, which is 0.075 of brightness.
    const double lo = -topInset(), hi = kDocumentHeight - topInset();
    m_contentY = qBound(lo, m_contentY - event->angleDelta().y() / 8.0, hi);
    update();
}

// --- BrightnessCursor -----------------------------------------------------

BrightnessCursor::BrightnessCursor(QWidget *parent)
    : QWidget(parent)
    , label(new QLabel(this))
{
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(12);
    f.setWeight(QFont::Light);
    label->setFont(f);
}

void BrightnessCursor::resizeEvent(QResizeEvent *)
{
    label->setGeometry(rect());
}

// --- ColorPicker ----------------------------------------------------------

ColorPicker::ColorPicker(QWidget *parent)
    : QWidget(parent)
    , brightnessCursor(new BrightnessCursor(this))
    , brightnessSlider(new BrightnessSlider(this))
    , colorMap(new ColorMapView(this))
    , colorMapCursor(new ColorMapCursor(this))
{
    brightnessCursor->hide();
    m_shade = new MapShade(colorMap, this);
    // The map and the cursor do not know the picker; their mouse input reaches it only through
    // these two filters.
    colorMap->installEventFilter(this);
    colorMapCursor->installEventFilter(this);
    colorMapCursor->raise();
    brightnessSlider->delegate = this;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(L(QStringLiteral("色盘")));
    connect(Localizer::instance(), &Localizer::languageChanged, this,
            [this] { setAccessibleName(L(QStringLiteral("色盘"))); });
}

void ColorPicker::keyPressEvent(QKeyEvent *event)
{
    const HSVColor c = hsvColor();
    double hue = c.hue, saturation = c.saturation;
    switch (event->key()) {
    case Qt::Key_Right: hue += 1.0 / 72; break;
    case Qt::Key_Left: hue -= 1.0 / 72; break;
    case Qt::Key_PageUp: hue += 1.0 / 12; break;
    case Qt::Key_PageDown: hue -= 1.0 / 12; break;
    case Qt::Key_Up: saturation += 0.05; break;
    case Qt::Key_Down: saturation -= 0.05; break;
    case Qt::Key_Home: saturation = 0; break;
    case Qt::Key_End: saturation = 1; break;
    // Other keys go on to the base class, so Tab and shortcuts of the surrounding window keep
    // working.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    // Hue wraps while saturation stops at its ends: one Left step from hue 0 gives 71/72, but Up
    // at the rim stays at 1.
    hue -= std::floor(hue);
    saturation = std::clamp(saturation, 0.0, 1.0);
    // A key that changes nothing, such as Down at the centre, is consumed without calling the
    // handler.
    if (hue == c.hue && saturation == c.saturation)
        return;
    m_hsv = HSVColor(colorMap->colorSpace(), hue, saturation, c.brightness);
    updateCursors(false);
    recordGesture();
}

void ColorPicker::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The cursor draws the focus ring from its parent's focus state and gets no focus event
    // itself, so it has to be repainted here and on focus out.
    colorMapCursor->update();
}

void ColorPicker::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    colorMapCursor->update();
}

// Keeping HSV rather than a QColor preserves the hue at saturation 0: Home followed by Up returns
// to the same angle. The result is a live reference, and writing to it changes nothing on screen
// until updateCursors() runs.
HSVColor &ColorPicker::hsvColor()
{
    if (!m_hsv)
        m_hsv = HSVColor(QColor(Qt::white), HRColorSpace::extendedSRGB);
    return *m_hsv;
}

QColor ColorPicker::color()
{
    return hsvColor().toColor();
}

void ColorPicker::set(const QColor &c, HRColorSpace space)
{
    colorSpace = space;
    colorMap->setColorSpace(space);
    m_hsv = HSVColor(c, space);
    // Without a parent the colour is only stored: nothing is placed and the handler is not called.
    // A later resize places the cursors, still without a call.
    if (parentWidget())
        updateCursors(true);
}

void ColorPicker::updateCursors(bool updateBrightness)
{
    // Placement comes first, so the handler finds the controls already showing the new colour. A
    // handler that calls updateCursors() re-enters this method.
    placeCursors(updateBrightness);
    if (handlerColorComplete)
        handlerColorComplete(hsvColor());
}

void ColorPicker::placeCursors(bool updateBrightness)
{
    const HSVColor c = hsvColor();
    // Set before the shade is updated, because its paintEvent reads this value through
    // colorMapOpacity().
    m_mapOpacity = c.brightness;
    m_shade->update();

    const QPointF mapPoint = colorMap->pointFor(c.hue, c.saturation);
    // The rounded point is mapped and the remainder added back: 50.7 maps as 51 and gets −0.3
    // again, so rounding to pixels happens just once, in centreOn().
    colorMapCursor->centreOn(colorMap->mapTo(this, mapPoint.toPoint()) + (mapPoint - mapPoint.toPoint()));
    colorMapCursor->set(c);
    brightnessSlider->set(c.colorSpace, c.hue, c.saturation);
    if (updateBrightness)
        brightnessSlider->setBrightness(c.brightness);
}

void ColorPicker::resizeEvent(QResizeEvent *)
{
    // At 280 × 220 the map is 220 square and the strip gets x = 228 and width 52. At 160 × 300 the
    // strip goes below, at y = 168 with height 132.
    const int w = width(), h = height();
    const int side = qMin(w, h);
    colorMap->setGeometry(0, 0, side, side);
    // Gives the shade the same coordinates as the map, which its painting of discRect() relies on.
    m_shade->setGeometry(colorMap->rect());
    // The strip takes the room left beside or below the map.
    if (w - side >= h - side)
        brightnessSlider->setGeometry(side + 8, 0, qMax(0, w - side - 8), h);
    else
        brightnessSlider->setGeometry(0, side + 8, w, qMax(0, h - side - 8));
    brightnessCursor->setGeometry(brightnessSlider->x(), (h - 28) / 2, 0, 28);
    // Has to follow the new geometry: the cursor's place depends on the disc's size and the
    // strip's scroll position on its height.
    placeCursors(true);
}

void ColorPicker::takeColorAt(QPointF mapPoint)
{
    const HueAndSaturation hs = colorMap->hueAndSaturation(mapPoint);
    const double b = hsvColor().brightness;
    m_hsv = HSVColor(hs.colorSpace, hs.hue, hs.saturation, b);
    // False leaves the strip where the user scrolled it, as the brightness has not changed.
    updateCursors(false);
}

void ColorPicker::recordGesture()
{
    // Runs after updateCursors(), so during the handler call both fields still hold the colour of
    // the previous gesture. set() does not touch them.
    const HSVColor c = hsvColor();
    if (!prevFeedbackedHSV || !(*prevFeedbackedHSV == c))
        prevFeedbackedHSV = c;
    if (!prevSentActionHSV || !(*prevSentActionHSV == c))
        prevSentActionHSV = c;
}

void ColorPicker::handleColorMapTap(QPointF mapPoint)
{
    takeColorAt(mapPoint);
    recordGesture();
}

void ColorPicker::handleColorMapPan(PanState state, QPointF mapPoint)
{
    if (state == PanState::ended || state == PanState::cancelled)
        colorMapCursor->endEditing();
    else if (state == PanState::began)
        colorMapCursor->startEditing();
    // Every state takes a colour, so the release point of a drag counts as its last step.
    takeColorAt(mapPoint);
    recordGesture();
}

bool ColorPicker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto *me = static_cast<QMouseEvent *>(event);
    // The cursor moves along with the drag, so its local positions would shift under the pointer;
    // the global position mapped to the map stays steady.
    if (watched == colorMapCursor) {
        // Dragging the cursor: one colour step per press, move and release.
        const QPointF onMap = colorMap->mapFromGlobal(me->globalPosition());
        if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_panning = true;
            handleColorMapPan(PanState::began, onMap);
        } else if (t == QEvent::MouseMove && m_panning) {
            handleColorMapPan(PanState::changed, onMap);
        } else if (t == QEvent::MouseButtonRelease && m_panning && me->button() == Qt::LeftButton) {
            m_panning = false;
            handleColorMapPan(PanState::ended, onMap);
        }
        return true;
    }
    if (watched == colorMap) {
        // A click: press and release without a drag in between.
        if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_mapPressed = true;
            m_pressAt = me->position();
        } else if (t == QEvent::MouseMove && m_mapPressed) {
            // Moving by (3, 1) still counts as a click, (3, 2) does not. Once dropped, the click
            // stays dropped even if the pointer returns before the release.
            if ((me->position() - m_pressAt).manhattanLength() > 4)
                m_mapPressed = false;
        } else if (t == QEvent::MouseButtonRelease && m_mapPressed && me->button() == Qt::LeftButton) {
            m_mapPressed = false;
            handleColorMapTap(me->position());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
