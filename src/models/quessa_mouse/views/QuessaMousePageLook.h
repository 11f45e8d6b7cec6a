#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

// The small pieces of look the QuessaMouse pages share: plain labels,
// flat text buttons and the page tabs (a title of 14 px, radius 10;
// selected #262626 / #CCCCCC, else #111111 / #999999).
namespace QuessaMousePageLook {

QLabel *label(QWidget *parent, int px, const QString &colour, bool medium = false);
// A flat button: title, pixel size, title colour, fill and radius; with
// an icon (a resource picture drawn `iconPx` square left of the title).
QPushButton *button(QWidget *parent, const QString &title, int px, const QString &tint, const QString &fill,
                    int radius, const QString &icon = {}, int iconPx = 14);
void restyleButton(QPushButton *b, int px, const QString &tint, const QString &fill, int radius,
                   const QString &border = {}, double borderWidth = 0);
void styleTabButton(QPushButton *b, const QString &title, bool selected);
// A picture tinted in one colour, as a pixmap `px` square (empty when the
// resources lack it).
QPixmap tintedIcon(const QString &name, int px, const QColor &tint);
// The save and open choosers of a JSON file in the Documents folder; each
// answers only with a chosen path.
void chooseSaveFile(QWidget *page, const QString &proposed, std::function<void(const QString &)> chosen);
void chooseOpenFile(QWidget *page, std::function<void(const QString &)> chosen);

} // namespace QuessaMousePageLook

// A picture that takes clicks (the main page's profile picture).
class QuessaMouseClickablePicture : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseClickablePicture(const QString &imageName, QWidget *parent = nullptr);
    std::function<void()> clickHandler;
    QString imageName() const { return m_name; }
    void setImageName(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_name;
};
