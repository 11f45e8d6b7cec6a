#pragma once

// The small pieces every QuessaMouse widget shares: a named picture at a
// size, the tab-button look of the page bars, the label maker, and the
// clickable picture. Pages and widgets call these instead of repeating
// fonts and colours.

#include <QLabel>
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class KSymbolView;
class QPushButton;

// A copy of the resources' picture `name` drawn at `size`; a null pixmap
// when the resources have no such picture. The shared picture is never
// changed: two sizes give two copies.
QPixmap quessaMouseImage(const QString &name, QSize size);

// Gives a plain button the look of a page tab: `title`, 14 pt, rounded 10,
// "#262626" with "#CCCCCC" text when selected, "#111111" with "#999999"
// otherwise, and a visible focus mark. Call again at every selection change.
void styleQuessaMouseTabButton(QPushButton *button, const QString &title, bool selected);
// The background colour the tab look gives (for tests and custom painting).
QString quessaMouseTabBackground(bool selected);
QString quessaMouseTabTextColor(bool selected);

// A borderless, image-only arrow button: the symbol `name` (a resources
// picture) tinted `tint`, `symbolSide` square, centred; it takes no focus
// (its control does). The symbol is the button's child named
// "quessaSymbol".
QPushButton *makeQuessaMouseSymbolButton(const QString &name, const QString &tint, int symbolSide,
                                         QWidget *parent = nullptr);
KSymbolView *quessaMouseButtonSymbol(QPushButton *button);

// Space, Return or Enter: the keys that press a focused kit control.
bool isQuessaMouseActivationKey(int key);

// A one-line label in the system font at `pointSize` (pixels at 1x), in
// `color`, that lets clicks through to the view it sits on.
QLabel *makeQuessaMouseLabel(const QString &text, qreal pointSize, const QString &color,
                             QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);

// Sets (and reads back, as "#rrggbb") a kit label's text colour.
void setQuessaMouseLabelColor(QLabel *label, const QString &color);
QString quessaMouseLabelColor(const QLabel *label);

// A picture that acts as a button: a press anywhere in its rectangle
// (transparent parts included) calls clickHandler once and goes no further;
// with a handler it shows the pointing hand. Space or Enter presses it when
// it has focus.
class QuessaMouseClickableImageView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseClickableImageView(QWidget *parent = nullptr);

    void setImageName(const QString &name);
    QString imageName() const { return m_name; }
    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return m_pixmap; }
    void setClickHandler(std::function<void()> handler);
    // Draws the picture's shape in one colour (an icon) instead of its own
    // colours; an invalid colour draws it as it is.
    void setTint(const QColor &tint);
    QColor tint() const { return m_tint; }

    std::function<void()> clickHandler;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    QString m_name;
    QPixmap m_pixmap;
    QColor m_tint;
};
