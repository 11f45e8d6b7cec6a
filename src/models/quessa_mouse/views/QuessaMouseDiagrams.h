#pragma once

// The QuessaMouse pages' drawn pictures: the mouse over dashed range rings
// (performance page, lift-off distance), the glowing LED mark, the dashed
// vertical tick line and the mouse with dashed X and Y axes (sensitivity
// page), and the DPI slider whose knob is a small coloured square with a
// title. None holds device state; the LED mark, tick line and axis
// diagram never take a click.

#include <QColor>
#include <QSlider>
#include <QWidget>

class KImageView;
class QLabel;

class QuessaMouseRadarView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseRadarView(QWidget *parent = nullptr);
    KImageView *mouseImageView;
    // The rings' radii: 70 to 170, step 20.
    static QList<int> ringRadii();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

class QuessaMouseLEDView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseLEDView(QWidget *parent = nullptr);
    QColor color;
    // The lit body: 11 × 5.5 centred.
    QRectF bodyRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class QuessaMouseTickLineView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseTickLineView(QWidget *parent = nullptr);
    qreal lineX() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class QuessaMouseAxisDiagramView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseAxisDiagramView(QWidget *parent = nullptr);
    KImageView *mouseImage;
    QLabel *yLabel;
    QLabel *xLabel;
    // The dashed axes, in the view's coordinates (y from the top).
    QLineF verticalAxis() const;
    QLineF horizontalAxis() const;

    QSize sizeHint() const override { return {220, 180}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// A horizontal slider drawn as a 4-high bar with a 20 × 20 knob carrying
// knobTitle; the knob's centre is at bar start + bar width × fraction. The
// slider's value, range and signals are QSlider's; a press anywhere on the
// bar moves the knob there, arrows and Page keys step it.
class QuessaMouseDPIKnobSlider : public QSlider
{
    Q_OBJECT
public:
    explicit QuessaMouseDPIKnobSlider(QWidget *parent = nullptr);

    QColor knobColor;
    QString knobTitle = QStringLiteral("X");
    static constexpr int knobSize = 20;

    QRectF barRect() const;
    QRectF knobRect() const;
    // The value under x (view coordinates), within the range.
    int valueAt(qreal x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
