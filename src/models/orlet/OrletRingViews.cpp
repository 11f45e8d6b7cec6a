#include "models/orlet/OrletRingViews.h"

#include "platform/Logging.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double ringPi = 3.14159265358979323846;

QColor ringHex(const char *hex) { return QColor(QString::fromLatin1(hex)); }

void strokeGate(QPainter &p, const QList<QPointF> &v, const QColor &colour, double width)
{
    if (v.size() != 8)
        return;
    QPainterPath path(v[0]);
    for (int k = 1; k < 8; ++k)
        path.lineTo(v[k]);
    path.closeSubpath();
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

QList<QPointF> OrletGate::vertices(const QRectF &bounds) const
{
    const QPointF c = bounds.center();
    const double r = radius(bounds.size());
    QList<QPointF> out;
    for (double a : angles) {
        const double d = r + (enlarged.contains(int(a)) ? enlargedOffset : baseOffset);
        const double rad = a * ringPi / 180.0;
        out.append(QPointF(c.x() + std::cos(rad) * d, c.y() - std::sin(rad) * d));
    }
    return out;
}

FaceIDRingView::FaceIDRingView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FaceIDRingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    strokeGate(p, gate.vertices(QRectF(rect())), ringHex("#CCCCCC"), 1.0);
}

FaceIDRingAnimationView::FaceIDRingAnimationView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FaceIDRingAnimationView::reset()
{
    highlightData.fill(false);
    isCalibrated = false;
    update();
}

int FaceIDRingAnimationView::reachedCount() const
{
    return int(std::count(highlightData.begin(), highlightData.end(), true));
}

void FaceIDRingAnimationView::markAngleReached(int angle)
{
    const int a = std::clamp(angle, 0, 359);
    if (highlightData[size_t(a)])
        return;
    highlightData[size_t(a)] = true;
    update();
    checkCalibrationComplete();
}

void FaceIDRingAnimationView::updateStickPosition(int x, int y)
{
    const QRectF bounds(rect());
    const double r = OrletGate::radius(bounds.size());
    const double px = r * (x - 127) / 127.0;
    const double py = r * (127 - y) / 127.0;
    stickPosition = QPointF(bounds.center().x() + px, bounds.center().y() - py);
    double angle = std::atan2(py, px) * 180.0 / ringPi;
    if (angle < 0)
        angle += 360;
    if (std::abs(std::hypot(px, py) - r) < 5.0)
        markAngleReached(int(std::lround(angle)));
    update();
}

void FaceIDRingAnimationView::updateHighlights(const QByteArray &bitmap)
{
    if (bitmap.size() != 45)
        return;
    std::array<bool, 360> fresh{};
    for (int k = 0; k < 45; ++k) {
        const quint8 b = quint8(bitmap.at(k));
        for (int i = 0; i < 4; ++i) {
            fresh[size_t(8 * k + i)] = (b & 0x0F) != 0;
            fresh[size_t(8 * k + 4 + i)] = b >= 0x10;
        }
    }
    highlightData = fresh;
    update();
    checkCalibrationComplete();
}

void FaceIDRingAnimationView::handleJoystickData(const QByteArray &report)
{
    if (report.size() < 9) {
        debugLog() << "Invalid joystick data length";
        return;
    }
    const quint8 high = quint8(report.at(7));
    const int direction = quint8(report.at(8)) | ((high & 0x03) << 8);
    if (high >= 0x10 && direction <= 359)
        for (int a = direction - 1; a <= direction + 1; ++a)
            if (a >= 0 && a <= 359)
                markAngleReached(a);
    checkCalibrationComplete();
}

void FaceIDRingAnimationView::checkCalibrationComplete()
{
    if (isCalibrated || reachedCount() != 360)
        return;
    isCalibrated = true;
    if (onComplete)
        onComplete();
}

void FaceIDRingAnimationView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QList<QPointF> v = gate.vertices(bounds);
    strokeGate(p, v, Qt::white, 2.0);
    if (v.size() == 8) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 360; ++i) {
            const int e = (i / 45) % 8;
            const double t = (i % 45) / 45.0;
            const QPointF at = v[e] + t * (v[(e + 1) % 8] - v[e]);
            p.setBrush(highlightData[size_t(i)] ? ringHex("#80D5FF") : ringHex("#CCCCCC"));
            p.drawEllipse(at, 4, 4);
        }
    }
    p.setBrush(Qt::white);
    p.drawEllipse(bounds.center(), 3, 3);
    if (stickPosition) {
        p.setPen(QPen(ringHex("#80D5FF"), 2.0));
        p.drawLine(bounds.center(), *stickPosition);
        p.setPen(Qt::NoPen);
        p.setBrush(ringHex("#80D5FF"));
        p.drawEllipse(*stickPosition, 5, 5);
    }
}
