#pragma once

#include <QColor>
#include <QWidget>

// The base of the QuessaMouse pages' cards, menus and dialogs: a painted
// rounded rectangle with a fill and an optional border; its children are
// laid out by a layout set on it.
class QuessaMousePanelView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMousePanelView(QWidget *parent = nullptr);
    QuessaMousePanelView(const QString &fill, const QString &border, qreal radius, QWidget *parent = nullptr);

    void setFill(const QColor &fill);
    void setBorder(const QColor &border, qreal width = 1.0);
    void setRadius(qreal radius);
    QColor fill() const { return m_fill; }
    QColor border() const { return m_border; }
    qreal borderWidth() const { return m_borderWidth; }
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = Qt::transparent;
    QColor m_border = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
};

// A plain inner box: fill and border both "#1F1F1F", corner `radius`.
QuessaMousePanelView *makeQuessaMouseBox(qreal radius, QWidget *parent = nullptr);

// A thin progress track (6 high, rounded 3) whose fill is the track's width
// times the ratio.
class QuessaMouseProgressTrack : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseProgressTrack(QWidget *parent = nullptr);
    // Clamped to 0…1; repaints.
    void setRatio(double ratio);
    double ratio() const { return m_ratio; }
    int fillWidth() const;

    static constexpr int trackHeight = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_ratio = 0;
};
