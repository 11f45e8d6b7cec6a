#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

class QWidget;

// What a page draws over its pictures, checked against the pictures as they
// are drawn (a picture view draws its picture scaled down to fit and
// centred, so its frame is not where the picture is).

// The window as the screen shows it at `scale` device pixels a point: 1 is
// what QWidget::grab gives, 1.5 a desktop at 150 %.
QImage grabAt(QWidget *window, double scale);

// The hover areas laid over a picture (the shown children of a picture
// view under `root`: the keys of a keyboard or an arcade stick, their
// covers and marks; not its texts) that reach off the picture as drawn,
// one line each.
QStringList hoverAreasOffTheirPictures(QWidget *root);

// The mice's leader lines under `root` whose inner dot lies off the mouse
// picture as drawn (a side button's dot may sit up to 8 points beside it),
// or whose dots `grab` (the window of `root`) does not show in the line's
// colour, one line each.
QStringList mouseLinesOffTheirPicture(QWidget *root, const QImage &grab);
// The same, grabbing the window at `scale` only when it shows a line.
QStringList mouseLinesOffTheirPicture(QWidget *root, double scale);

// The parts of a controller picture, as its drawing names them: an element
// whose id is a key's name ("Key_A", "Key_LeftJoy", "Key_Up") is where that
// key lies on the controller. Everything in the drawing's own coordinates.
class PictureParts
{
public:
    explicit PictureParts(const QString &imageName);

    QSizeF size() const { return m_size; }
    bool has(const QString &part) const;
    // The centre of the part's outline.
    QPointF centre(const QString &part) const;
    // Whether the part is drawn within `reach` of `point`: the pixels that
    // change when the drawing leaves the part out.
    bool drawnNear(const QString &part, QPointF point, double reach) const;

private:
    const QImage &alone(const QString &part) const;

    QByteArray m_drawing;
    QSizeF m_size;
    mutable QHash<QString, QImage> m_parts;
};
