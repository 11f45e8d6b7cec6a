#include "models/plinket/PlinketXboxChooseKeyView.h"

#include "gamepad/views/CustomImageView.h"

#include "device/GamepadManager.h"
#include "platform/Localizer.h"

namespace {

using K = PlinketXboxKeyType;

QList<quint8> codes(const QList<K> &keys)
{
    QList<quint8> out;
    for (K k : keys)
        out.append(quint8(k));
    return out;
}

} // namespace

QList<PlinketXboxKeyType> PlinketChooseKeyView::offeredKeys(GamepadMode platform)
{
    QList<K> keys = platform == GamepadMode::switchMode ? QList<K>{K::Key_A, K::Key_B, K::Key_X, K::Key_Y}
                                                        : QList<K>{K::Key_B, K::Key_A, K::Key_Y, K::Key_X};
    keys << K::Key_L << K::Key_R << K::Key_L2 << K::Key_R2 << K::Key_LeftJoy << K::Key_RightJoy << K::Key_Reduce
         << K::Key_Add << K::Key_Up << K::Key_Down << K::Key_Left << K::Key_Right << K::Key_Home << K::Key_N
         << K::Key_Joy_L_Up << K::Key_Joy_L_Down << K::Key_Joy_L_Left << K::Key_Joy_L_Right << K::Key_Joy_R_Up
         << K::Key_Joy_R_Down << K::Key_Joy_R_Left << K::Key_Joy_R_Right;
    return keys;
}

QString PlinketChooseKeyView::keyName(PlinketXboxKeyType key)
{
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
    return i >= 0 && i < int(std::size(names)) ? QString::fromLatin1(names[i]) : QString();
}

PlinketChooseKeyView::PlinketChooseKeyView(PlinketXboxKeyType keyType, QWidget *parent)
    : ControllerChooseKeyView(
          codes(offeredKeys(GamepadManager::shared().currentPlatform)), quint8(keyType),
          [](quint8 key, QWidget *tileParent) -> KeyImageView * {
              const PlinketXboxKeyLayout info = PlinketXboxKeys::layoutInfo(K(key));
              return new KeyImageView(key, {info.imageName, info.title}, false, tileParent);
          },
          [](quint8 key) { return keyName(K(key)); }, parent),
      keyType(keyType)
{
    setObjectName(QStringLiteral("PlinketChooseKeyView"));
    // Screen readers hear the key's title; the N key has none of its own.
    for (KeyImageView *t : tiles()) {
        const QString title = PlinketXboxKeys::layoutInfo(K(t->keyType())).title;
        t->setAccessibleName(title.isEmpty() ? L(QStringLiteral("无")) : title);
    }
    const PlinketXboxKeyLayout changed = PlinketXboxKeys::layoutInfo(keyType);
    setChangedKeyCaption(keyCaption(changed.imageName, changed.title));
    clickHandle = [this](quint8 key) {
        if (picked)
            picked(K(key));
    };
}
