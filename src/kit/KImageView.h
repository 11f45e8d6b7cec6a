#pragma once

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

class QSvgRenderer;

// Resource path of the picture named `name`: ":/images/<name>.svg", else
// ".png"; a device picture without its own file gives its family's picture
// (kitFamilyImageName); empty when the resources hold no such picture.
QString kitImagePath(const QString &name);
// The family picture standing in for the device picture `name` (controller,
// arcade stick, keyboard, mouse, receiver, Bluetooth adapter); empty for
// names outside the families.
QString kitFamilyImageName(const QString &name);
// kitImagePath for a picture about to be drawn: a non-empty name the
// resources lack is also noted, once, in kitMissingImageNames().
QString kitShownImagePath(const QString &name);
// The names of pictures views were asked to draw and the resources lack, in
// the order first asked (tests read it to catch a missing drawing).
QStringList kitMissingImageNames();
void kitForgetMissingImageNames();
// Where a picture of size `natural` is drawn in `frame` by the program's
// rule: scaled down proportionally to fit and centred, never scaled up.
// Whatever is placed over a picture (a ring over a stick, the end of a line
// at a key) is placed through this rectangle.
QRectF kitFittedRect(const QSizeF &natural, const QRectF &frame);

// An image view: shows a named picture from the resources (or a pixmap),
// scaled down proportionally to fit and centred; never scaled up. A name
// without a picture shows nothing.
class KImageView : public QWidget
{
    Q_OBJECT
public:
    explicit KImageView(QWidget *parent = nullptr);
    explicit KImageView(const QString &imageName, QWidget *parent = nullptr);
    ~KImageView() override;

    void setImageName(const QString &name);
    QString imageName() const { return m_name; }
    void setPixmap(const QPixmap &pixmap);
    // True when a picture is shown.
    bool hasImage() const;
    // The picture's own size (zero without a picture).
    QSize imageSize() const;
    // Where the picture is drawn in this view (empty without a picture).
    QRectF drawnRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Reads the picture set last, the first time its size or drawing is
    // needed: a view that is never shown (a hidden arrow, a tab not opened)
    // reads no file and parses no drawing.
    void load() const;

    QString m_name;
    QString m_path;
    mutable bool m_loaded = true;
    mutable QSvgRenderer *m_svg = nullptr;
    mutable QPixmap m_pixmap;
};
