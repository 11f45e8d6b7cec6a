#pragma once

#include <QLabel>
#include <QPointF>
#include <QWidget>
#include <functional>

// Transparent overlays that draw a thin connector line from a label to a
// spot on a device picture; the page sets the points (in the view's
// coordinates) and the highlight, then calls update().

// A line of two or three points with round end dots. `kend` counts as
// absent while its x is 0 or less.
class KMouseLineView : public QWidget
{
    Q_OBJECT
public:
    explicit KMouseLineView(QWidget *parent = nullptr);
    QPointF kstart;
    QPointF kcenter;
    QPointF kend;
    bool isHighlighted = false;

    QColor lineColor() const;
    // The points the line passes through and where the two dots sit.
    QList<QPointF> linePoints() const;
    QList<QPointF> dotCentres() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A polyline through those of k1…k4 whose x is greater than `offset`.
class KLineView : public QWidget
{
    Q_OBJECT
public:
    explicit KLineView(QWidget *parent = nullptr);
    QPointF k1;
    QPointF k2;
    QPointF k3;
    QPointF k4;
    double offset = 0;
    bool isHighlighted = false;

    QColor lineColor() const;
    // The points drawn; empty when fewer than two qualify.
    QList<QPointF> linePoints() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A non-editable label that behaves like a link: a pointing hand under the
// pointer and `onClick` on every press.
class KTextField : public QLabel
{
    Q_OBJECT
public:
    explicit KTextField(QWidget *parent = nullptr);
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
