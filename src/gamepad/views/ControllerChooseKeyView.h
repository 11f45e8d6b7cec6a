#pragma once

#include "kit/OverlayView.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class KBackTextImgButton;
class KeyImageView;
class QLabel;

// Where one model's key chooser (ControllerChooseKeyView) differs from the
// plain one.
struct ControllerChooseKeyLook {
    QString objectName = QStringLiteral("chooseKeyView");
    // The back button's place; a compact one has no accessible name of
    // its own and keeps the button's default look.
    QRect backRect = QRect(0, 0, 80, 80);
    bool compactBack = false;
    // The mark's side, and whether it sits 3 in from the tile's
    // top-right corner (else centred, 5 above the bottom edge).
    int dotSide = 4;
    bool dotTopRight = false;
    // From this row on the tiles are 80 wide and 100 apart (-1: never).
    int wideFromRow = -1;
    // The text size of the name on a tile without a picture.
    int labelPx = 12;
    // A tile's accessible name and the name it shows (unset: the key's
    // name, and the tile's title where it has one).
    std::function<QString(quint8 key)> caption;
    // The chooser can take the keyboard focus itself (it does when no tile
    // can).
    bool takesFocus = true;
};

// The pop-up grid in which the user picks the function a controller key is
// to send, shared by the controller families (each gives its keys and how
// a tile is drawn). It covers its parent (following its size) on a
// "#171717" ground and takes every click, so nothing reaches the page
// below. The tiles are 50 x 50, six to a row, 20 apart, the grid centred
// horizontally and lying 30 above the middle; the tile of the key being
// edited carries the dot (makeDotView) near its bottom edge. A model whose
// chooser looks otherwise says how in a Look.
//
// Clicking a tile (or Space or Enter on it) calls clickHandle once with its
// key and closes the chooser; the back button or Esc closes it without a
// choice. A closed chooser hides and deletes itself; it is never reused.
class ControllerChooseKeyView : public OverlayView
{
    Q_OBJECT
public:
    using TileMaker = std::function<KeyImageView *(quint8 key, QWidget *parent)>;
    using Namer = std::function<QString(quint8 key)>;

    using Look = ControllerChooseKeyLook;

    // `keys` in tile order; `markedKey` the key being edited (it may not
    // be offered: then no tile carries the dot). Placed over `parent`.
    ControllerChooseKeyView(const QList<quint8> &keys, quint8 markedKey, const TileMaker &makeTile,
                            const Namer &keyName, QWidget *parent, const Look &look = Look());

    const QList<quint8> items;
    const quint8 markedKey;
    std::function<void(quint8 key)> clickHandle;
    QWidget *dotView = nullptr;
    KBackTextImgButton *backBtn = nullptr;

    QList<KeyImageView *> tiles() const { return m_tiles; }
    KeyImageView *tileFor(quint8 key) const;
    // Where tile `i` lies in a chooser of `size` (tiles of row
    // `wideFromRow` and later wide).
    static QRect tileRect(int i, QSize size, int wideFromRow = -1);
    // The mark of the edited key: a white view of `side` with rounded corners.
    static QWidget *makeDotView(QWidget *parent, int side = 4);

    // The heading above the grid names the key being changed ("Changing: A").
    void setChangedKeyCaption(const QString &caption);
    QLabel *headingLb = nullptr;
    // What a tile or heading calls a key: the key its picture shows
    // ("mapping_ZR_Normal" shows ZR), else its title; "*" without either.
    static QString keyCaption(const QString &imageName, const QString &title);

    // The back button's action: closes without a choice.
    void backClicked() { dismiss(); }
    // Closes the chooser (once).
    void dismiss();

signals:
    // The chooser closed (with or without a choice).
    void dismissed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutItems();
    void choose(quint8 key);

    Look m_look;
    QList<KeyImageView *> m_tiles;
    bool m_dismissed = false;
};
