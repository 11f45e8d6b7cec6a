#pragma once

#include <QStringList>

class QImage;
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
