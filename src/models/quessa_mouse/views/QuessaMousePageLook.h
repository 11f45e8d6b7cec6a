#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

// The small pieces of look the QuessaMouse pages share: plain labels,
// flat text buttons, tinted icons and the file choosers.
namespace QuessaMousePageLook {

QLabel *label(QWidget *parent, int px, const QString &colour, bool medium = false);
// A flat button: title, pixel size, title colour, fill and radius; with
// an icon (a resource picture drawn `iconPx` square left of the title).
QPushButton *button(QWidget *parent, const QString &title, int px, const QString &tint, const QString &fill,
                    int radius, const QString &icon = {}, int iconPx = 14);
void restyleButton(QPushButton *b, int px, const QString &tint, const QString &fill, int radius,
                   const QString &border = {}, double borderWidth = 0);
// A picture tinted in one colour, as a pixmap `px` square (empty when the
// resources lack it).
QPixmap tintedIcon(const QString &name, int px, const QColor &tint);
// The save and open choosers of a JSON file in the Documents folder; each
// answers only with a chosen path.
void chooseSaveFile(QWidget *page, const QString &proposed, std::function<void(const QString &)> chosen);
void chooseOpenFile(QWidget *page, std::function<void(const QString &)> chosen);

} // namespace QuessaMousePageLook

