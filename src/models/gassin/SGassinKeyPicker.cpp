/*
 * Builds the list of keys the picker offers for an edited key, and the picture widget that draws
 * one key on the current platform.
 */
#include "models/gassin/SGassinKeyPicker.h"

#include "models/corvat/CorvatProfile.h"

#include "device/GamepadManager.h"
#include "gamepad/views/CustomImageView.h"

namespace SGassinKeyPicker {

QList<SGassinKeyType> offeredKeys(SGassinKeyType edited, GamepadMode platform)
{
    using K = SGassinKeyType;
    const bool sw = platform == GamepadMode::switchMode;
    QList<K> out = sw ? QList<K>{K::Key_A, K::Key_B, K::Key_X, K::Key_Y} : QList<K>{K::Key_B, K::Key_A, K::Key_Y, K::Key_X};
    out << K::Key_L << K::Key_R << K::Key_L2 << K::Key_R2 << K::Key_LeftJoy << K::Key_RightJoy << K::Key_Reduce
        << K::Key_Add << K::Key_Up << K::Key_Down << K::Key_Left << K::Key_Right << K::Key_Home << K::Key_N;
    // Other keys get the 18 tiles collected so far; the star key gets 19, or 20 on Switch.
    if (edited == K::Key_Star) {
        out << K::Key_Star;
        if (sw)
            out << K::Key_Turbo;
    }
    return out;
}

KeyImageView *makeKeyPicture(SGassinKeyType key, bool pickerTile, QWidget *parent)
{
    // Only the picture and title follow the platform: on X-input Key_A is drawn with Key_B's name,
    // while the widget still carries Key_A's own number.
    const KeyConfigInfo c = CorvatProfile::keyConfigInfo(SGassinKeys::keyConfig(key));
    return new KeyImageView(quint8(key), KeyDisplayRecord{c.imageName, c.title}, pickerTile, parent);
}

} // namespace SGassinKeyPicker
