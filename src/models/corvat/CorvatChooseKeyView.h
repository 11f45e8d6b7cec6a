#pragma once

#include "models/corvat/CorvatKeyCatalogue.h"

#include "gamepad/views/ControllerChooseKeyView.h"

#include <QList>

#include <functional>

class CorvatCustomImageView;

// The controllers' key chooser (ControllerChooseKeyView) with the Corvat's
// keys and look. It offers the keys in catalogue order without the four
// back keys, Key_Star and Key_Turbo (18 keys; 17 without Key_N when the
// creator needs no empty key); for Key_Star it adds Key_Star and, on a
// controller in switchMode, Key_Turbo. The tiles are the Corvat key
// pictures, named by the key's case name and captioned by the key they
// show; when the edited key is Key_Star, tiles of the fourth row and later
// are 80 wide and 100 apart. The tile of the edited key carries a white
// 6 x 6 dot in its top-right corner; the back button is 64 x 64 at (20, 20).
class CorvatChooseKeyView : public ControllerChooseKeyView
{
    Q_OBJECT
public:
    // Placed over `parent`, filling it.
    CorvatChooseKeyView(CorvatKeyType keyType, bool needNullKey = true, QWidget *parent = nullptr);

    // The key being edited.
    const CorvatKeyType keyType;
    const bool needNullKey;
    // The keys offered, in tile order.
    const QList<CorvatKeyType> items;
    std::function<void(CorvatKeyType)> clickHandle;
    int selectIndex = 1000;

    // The keys offered for `keyType` on `platform`.
    static QList<CorvatKeyType> offeredKeys(CorvatKeyType keyType, bool needNullKey, GamepadMode platform);
    // Where tile `i` lies in a picker of `size`.
    static QRect tileRect(int i, QSize size, bool wideFourthRow);

    // The tiles in items order, and the tile of one key (nullptr when the
    // key is not offered).
    QList<CorvatCustomImageView *> tiles() const;
    CorvatCustomImageView *tileFor(CorvatKeyType key) const;
};
