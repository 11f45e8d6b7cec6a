#pragma once

#include "models/plinket/PlinketXboxKeyType.h"
#include "gamepad/views/ControllerChooseKeyView.h"

#include <QList>

#include <functional>

// The key chooser of the PlinketXbox mapping tab: the shared chooser grid
// (six to a row, the edited key's tile marked with the dot) over the keys
// a PlinketXbox key can send: the face keys (A, B, X, Y on the Switch
// platform, else B, A, Y, X), the shoulder keys, the stick clicks,
// Select/Start, the directions, Home, the N key (no function) and the
// eight stick directions. Each tile shows the key's mapping picture.
// Picking a tile reports the key through `picked` and closes the chooser;
// the back button or Esc closes it without a choice.
class PlinketChooseKeyView : public ControllerChooseKeyView
{
    Q_OBJECT
public:
    // Laid over `parent`, for the key `keyType` being edited.
    PlinketChooseKeyView(PlinketXboxKeyType keyType, QWidget *parent);

    const PlinketXboxKeyType keyType;
    std::function<void(PlinketXboxKeyType)> picked;

    // The keys offered on `platform`, in tile order.
    static QList<PlinketXboxKeyType> offeredKeys(GamepadMode platform);
    // The key's identifier ("Key_A"); the tiles are named after it.
    static QString keyName(PlinketXboxKeyType key);
    KeyImageView *tile(PlinketXboxKeyType key) const { return tileFor(quint8(key)); }
};
