/*
 * Fills the shared chooser grid with PlinketXbox keys. The base class knows keys only as quint8
 * codes, so the constructor hands it the codes of offeredKeys() with callbacks that cast each code
 * back to build and name its tile. Once the base has made the tiles, the constructor adds their
 * accessible names, the edited key's caption and the click forwarding to `picked`.
 */
#include "models/plinket/PlinketXboxChooseKeyView.h"

#include "gamepad/views/CustomImageView.h"

#include "device/GamepadManager.h"
#include "platform/Localizer.h"

namespace {

using XK = PlinketXboxKeyType;

// Keeps the order of the list, which is the tile order.
QList<quint8> codes(const QList<XK> &keys)
{
    QList<quint8> out;
    for (XK k : keys)
        out.append(quint8(k));
    return out;
}

} // namespace

QList<PlinketXboxKeyType> PlinketChooseKeyView::offeredKeys(GamepadMode platform)
{
    // Only the tile positions differ by platform: off the Switch the first tile is Key_B, and
    // picking it reports Key_B.
    QList<XK> keys = platform == GamepadMode::switchMode ? QList<XK>{XK::Key_A, XK::Key_B, XK::Key_X, XK::Key_Y}
                                                        : QList<XK>{XK::Key_B, XK::Key_A, XK::Key_Y, XK::Key_X};
    keys << XK::Key_L << XK::Key_R << XK::Key_L2 << XK::Key_R2 << XK::Key_LeftJoy << XK::Key_RightJoy << XK::Key_Reduce
         << XK::Key_Add << XK::Key_Up << XK::Key_Down << XK::Key_Left << XK::Key_Right << XK::Key_Home << XK::Key_N
         << XK::Key_Joy_L_Up << XK::Key_Joy_L_Down << XK::Key_Joy_L_Left << XK::Key_Joy_L_Right << XK::Key_Joy_R_Up
         << XK::Key_Joy_R_Down << XK::Key_Joy_R_Left << XK::Key_Joy_R_Right;
    return keys;
}

QString PlinketChooseKeyView::keyName(PlinketXboxKeyType key)
{
    // Indexed by the enum's numeric value, so the order must follow PlinketXboxKeyType: value 24
    // gives "Key_Joy_L_Up". The assertion below catches a wrong count but not two swapped names.
    static const char *const names[] = {
        "Key_A",        "Key_B",          "Key_X",          "Key_Y",           "Key_L",        "Key_L2",
        "Key_LeftJoy",  "Key_R",          "Key_R2",         "Key_RightJoy",    "Key_Reduce",   "Key_Add",
        "Key_Home",     "Key_Up",         "Key_Down",       "Key_Left",        "Key_Right",    "Key_R4",
        "Key_L4",       "Key_PR",         "Key_PL",         "Key_N",           "Key_Star",     "Key_Turbo",
        "Key_Joy_L_Up", "Key_Joy_L_Down", "Key_Joy_L_Left", "Key_Joy_L_Right", "Key_Joy_R_Up", "Key_Joy_R_Down",
        "Key_Joy_R_Left", "Key_Joy_R_Right",
    };
    static_assert(std::size(names) == 32);
    const int i = int(key);
    // A value outside the table gives an empty string instead of reading past its end.
    return i >= 0 && i < int(std::size(names)) ? QString::fromLatin1(names[i]) : QString();
}

// The platform is read once, here; a later change does not reorder an open chooser. The callbacks
// passed to the base capture nothing, as this object's own members do not exist yet at that point.
PlinketChooseKeyView::PlinketChooseKeyView(PlinketXboxKeyType keyType, QWidget *parent)
    : ControllerChooseKeyView(
          codes(offeredKeys(GamepadManager::shared().currentPlatform)), quint8(keyType),
          [](quint8 key, QWidget *tileParent) -> KeyImageView * {
              const PlinketXboxKeyLayout info = PlinketXboxKeys::layoutInfo(XK(key));
              return new KeyImageView(key, {info.imageName, info.title}, false, tileParent);
          },
          [](quint8 key) { return keyName(XK(key)); }, parent),
      keyType(keyType)
{
    setObjectName(QStringLiteral("PlinketChooseKeyView"));
    // Screen readers hear the key's title; the N key has none of its own.
    for (KeyImageView *t : tiles()) {
        const QString title = PlinketXboxKeys::layoutInfo(XK(t->keyType())).title;
        t->setAccessibleName(title.isEmpty() ? L(QStringLiteral("无")) : title);
    }
    const PlinketXboxKeyLayout changed = PlinketXboxKeys::layoutInfo(keyType);
    setChangedKeyCaption(keyCaption(changed.imageName, changed.title));
    // `picked` is looked up at the click, so the caller can set it after construction; while it is
    // unset, a click reports nothing.
    clickHandle = [this](quint8 key) {
        if (picked)
            picked(XK(key));
    };
}
