#pragma once

#include <QList>
#include <QPointF>
#include <QSet>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

// The stick gate of the Orlet stick checks: an octagon whose four diagonal
// corners lie 22 points outside the ring radius R = min(width, height) / 2
// - 30 (130 in a 320-point view). Directions are degrees counter-clockwise
// from the positive x axis, y up.
struct OrletGate {
    std::array<double, 8> angles{0, 45, 90, 135, 180, 225, 270, 315};
    QSet<int> enlarged{45, 135, 225, 315};
    double baseOffset = 0;
    double enlargedOffset = 22;

    static double radius(const QSizeF &size) { return std::min(size.width(), size.height()) * 0.5 - 30; }
    // The eight corners in widget coordinates (y down).
    QList<QPointF> vertices(const QRectF &bounds) const;
};

// The static twin: the grey gate outline shown before a run.
class FaceIDRingView : public QWidget
{
    Q_OBJECT
public:
    explicit FaceIDRingView(QWidget *parent = nullptr);
    OrletGate gate;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The live ring: the gate, 360 reach dots (one per degree, 45 to an edge
// from the corner at 0 degrees) and a pointer to the stick. It keeps which
// directions were reached, fed by raw stick positions (a position within 5
// points of the ring marks its direction), by reports naming one reached
// direction (byte 7 bits 0-1 and byte 8: the direction, byte 7 >= 0x10: the
// reached flag; its neighbours are marked too) and by the 45-byte reach
// bitmap (byte k: low nibble -> 8k..8k+3, high nibble -> 8k+4..8k+7). When
// the last direction is reached onComplete runs once, until the owner resets
// the view (reset()). Drawing only reads the state; it never sends anything.
class FaceIDRingAnimationView : public QWidget
{
    Q_OBJECT
public:
    explicit FaceIDRingAnimationView(QWidget *parent = nullptr);

    std::function<void()> onComplete;
    bool isCalibrated = false;
    std::array<bool, 360> highlightData{};
    std::optional<QPointF> stickPosition;
    OrletGate gate;

    // A fresh run: nothing reached, completion may be reported again.
    void reset();
    void markAngleReached(int angle);
    // Raw axes, 127 the centre.
    void updateStickPosition(int x, int y);
    void updateHighlights(const QByteArray &bitmap);
    void handleJoystickData(const QByteArray &report);
    void checkCalibrationComplete();
    int reachedCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
