#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <functional>

class QLabel;
class QObject;
class QWidget;

// The small pieces of look the QuessaMouse pages share: plain labels,
// flat text buttons, tinted icons and the file choosers.
namespace QuessaMousePageLook {

QLabel *label(QWidget *parent, int px, const QString &colour, bool medium = false);
// A flat button: title, pixel size, title colour, fill and radius; with
// an icon (a resource picture drawn `iconPx` square left of the title).
QPushButton *button(QWidget *parent, const QString &title, int px, const QString &tint, const QString &fill,
                    int radius, const QString &icon = {}, int iconPx = 14);
// Shows the localised text for `key` on a label or a button (a button's
// accessible name too; a line edit's placeholder) and keeps the key, so
// that relabel() shows it again in the language chosen later.
void setKeyText(QWidget *w, const QString &key);
// Shows again every text given by setKeyText under `root`.
void relabel(QWidget *root);
void restyleButton(QPushButton *b, int px, const QString &tint, const QString &fill, int radius,
                   const QString &border = {}, double borderWidth = 0);
// A picture tinted in one colour, as a pixmap `px` square (empty when the
// resources lack it).
QPixmap tintedIcon(const QString &name, int px, const QColor &tint);
// Runs `apply` with the store's settings as they are when its last refresh
// is under 3 s old, else after a refresh (a store that refreshes nothing,
// being suspended or busy, answers at once); nothing once `owner` is gone.
void withFreshSettings(QObject *owner, std::function<void()> apply);
// The save and open choosers of a JSON file in the Documents folder; each
// answers only with a chosen path.
void chooseSaveFile(QWidget *page, const QString &proposed, std::function<void(const QString &)> chosen);
void chooseOpenFile(QWidget *page, std::function<void(const QString &)> chosen);

} // namespace QuessaMousePageLook

