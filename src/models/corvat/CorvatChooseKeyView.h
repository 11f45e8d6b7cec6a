#pragma once

#include "models/corvat/CorvatKeyCatalogue.h"

#include "kit/OverlayView.h"

#include <QList>
#include <QRect>

#include <functional>

class CorvatCustomImageView;
class KBackTextImgButton;

// The pop-up grid in which the user picks the key a Corvat key is mapped
// to. It covers its parent (following its size) on a "#171717" ground and
// takes every click, so nothing reaches the page below. It offers the keys
// in catalogue order without the four back keys, Key_Star and Key_Turbo
// (18 keys; 17 without Key_N when the creator needs no empty key); for
// Key_Star it adds Key_Star and, on a controller in switchMode, Key_Turbo.
// The tiles lie in rows of six: 50 x 50, 70 apart, the grid centred; when
// the edited key is Key_Star, tiles of the fourth row and later are 80 wide
// and 100 apart. The tile of the edited key carries a white dot.
//
// Clicking a tile (or Space or Enter on it) calls clickHandle with its key
// and closes the picker; the back button or Esc closes it without a
// choice. Closing hides the picker and deletes it with its tiles.
class CorvatChooseKeyView : public OverlayView
{
    Q_OBJECT
public:
    // Placed over `parent`, filling it.
    CorvatChooseKeyView(CorvatKeyType keyType, bool needNullKey = true, QWidget *parent = nullptr);

    // The key being edited.
    const CorvatKeyType keyType;
    const bool needNullKey;
    // The keys offered, in tile order.
    QList<CorvatKeyType> items;
    std::function<void(CorvatKeyType)> clickHandle;
    QWidget *dotView = nullptr;
    KBackTextImgButton *backBtn = nullptr;
    int selectIndex = 1000;

    // The keys offered for `keyType` on `platform`.
    static QList<CorvatKeyType> offeredKeys(CorvatKeyType keyType, bool needNullKey, GamepadMode platform);
    // Where tile `i` lies in a picker of `size`.
    static QRect tileRect(int i, QSize size, bool wideFourthRow);

    // The tiles in items order, and the tile of one key (nullptr when the
    // key is not offered).
    QList<CorvatCustomImageView *> tiles() const { return m_tiles; }
    CorvatCustomImageView *tileFor(CorvatKeyType key) const;

    // The back button's action: closes the picker without a choice.
    void backClicked();

signals:
    // The picker closed (with or without a choice).
    void dismissed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupBackButton();
    void setupItems();
    void layoutItems();
    void choose(quint8 key);
    void dismiss();

    QList<CorvatCustomImageView *> m_tiles;
    bool m_dismissed = false;
};
