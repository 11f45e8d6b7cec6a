#pragma once

#include "kit/KLayerView.h"

#include <QString>
#include <QTextOption>
#include <QWidget>
#include <functional>

// Transparent key buttons laid over the keys of a keyboard or arcade
// controller picture. They draw nothing of their own: an outline while the
// pointer is over them, a translucent fill while pressed or selected, and
// they tell the page which key they stand for.
//
// Key identifiers: `type` is the key's HID keyboard usage (the keyboard
// key enumeration's raw value, "A" = 0x04), `abxytype` the index of the
// super key (A, B, X, Y, none), `plinketType` the index of the arcade
// button (Key_A = 0). Pages cast their own enumerations to these.
namespace KeyPicture {
using KeyCode = int;
constexpr KeyCode kKeyA = 0x04;
constexpr int kSuperA = 0;
constexpr int kPlinketKeyA = 0;
} // namespace KeyPicture

// Shared behaviour: the look lives in the KLayerView "layer"; presses and
// releases never reach the views beneath.
class KeyPictureButton : public KLayerView
{
    Q_OBJECT
public:
    // true while the page has this key selected; written by the page.
    bool status = false;

    // The selection fill: "#80D5FF" at 0.4 when on, clear when off.
    void setHoverBackground(bool on);
    // Sets `status` and applies the fill on the next turn of the event loop.
    void applyStatusSoon(bool on);

protected:
    explicit KeyPictureButton(QWidget *parent);
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    static QColor pressFill();
};

// Key of the Pavlin key-function pictures.
class CustomButton : public KeyPictureButton
{
    Q_OBJECT
public:
    explicit CustomButton(QWidget *parent = nullptr);
    std::function<void(KeyPicture::KeyCode key, bool entered)> showHandle;
    std::function<void(KeyPicture::KeyCode key)> clickHandle;
    KeyPicture::KeyCode type = KeyPicture::kKeyA;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    virtual double hoverRadius() const { return 7; }
    virtual double restRadius() const { return 2; }
};

// Key of the SNorrow, Trevel and Tamsk keyboard pictures: radius 1 always.
class KNorrowKBCustomButton : public CustomButton
{
    Q_OBJECT
public:
    explicit KNorrowKBCustomButton(QWidget *parent = nullptr);

protected:
    double hoverRadius() const override { return 1; }
    double restRadius() const override { return 1; }
};

// Round super key of the Pavlin key-function pictures.
class KCricleButton : public KeyPictureButton
{
    Q_OBJECT
public:
    explicit KCricleButton(QWidget *parent = nullptr);
    std::function<void(int superKey)> abxyclickHandle;
    int abxytype = KeyPicture::kSuperA;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// Key of the per-key lighting pictures; carries the key's light colour.
class LightKeyButton : public KeyPictureButton
{
    Q_OBJECT
public:
    explicit LightKeyButton(QWidget *parent = nullptr);
    std::function<void(KeyPicture::KeyCode key)> clickHandle;
    std::function<void(int plinketKey)> plinketClickHandle;
    KeyPicture::KeyCode type = KeyPicture::kKeyA;
    int plinketType = KeyPicture::kPlinketKeyA;
    QString setColor;
    QColor ringColor = Qt::white;

    // Stores `status`; the fill follows on the next turn of the event loop.
    void setStatus(bool on) { applyStatusSoon(on); }
    void setRingColor(const QColor &color);
    // The key's light colour from six-digit hexadecimal text, opaque.
    void setBackgroundHex(const QString &hex);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The two-line caption box shown over a key.
class KShowView : public QWidget
{
    Q_OBJECT
public:
    explicit KShowView(QWidget *parent = nullptr);

    QString upString() const { return m_up; }
    QString downString() const { return m_down; }
    void setUpString(const QString &s);
    void setDownString(const QString &s);

    // Where the lines are drawn: both, or the upper one alone.
    QRectF upperRect() const;
    QRectF lowerRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_up;
    QString m_down;
    QTextOption m_paraStyle;
};
