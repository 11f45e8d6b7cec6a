#include "models/corvat/CorvatChooseKeyView.h"

#include "gamepad/views/CustomImageView.h"

#include "device/GamepadManager.h"

namespace {

// The rows of six from which the star key's chooser draws wide tiles.
constexpr int kCorvatWideFromRow = 3;

QList<quint8> corvatChooserKeys(const QList<CorvatKeyType> &keys)
{
    QList<quint8> out;
    for (CorvatKeyType k : keys)
        out.append(quint8(k));
    return out;
}

ControllerChooseKeyView::Look corvatChooserLook(CorvatKeyType keyType)
{
    ControllerChooseKeyView::Look look;
    look.objectName = QStringLiteral("CorvatChooseKeyView");
    look.backRect = QRect(20, 20, 64, 64);
    look.compactBack = true;
    look.dotSide = 6;
    look.dotTopRight = true;
    look.wideFromRow = keyType == CorvatKeyType::Key_Star ? kCorvatWideFromRow : -1;
    look.labelPx = 14;
    // What a tile says of its key: the controllers' key caption.
    look.caption = [](quint8 key) {
        const CorvatKeyDisplay display = CorvatKeys::keyConfig(CorvatKeyType(key));
        return ControllerChooseKeyView::keyCaption(display.imageName, display.title);
    };
    look.takesFocus = false;
    return look;
}

} // namespace

CorvatChooseKeyView::CorvatChooseKeyView(CorvatKeyType keyType, bool needNullKey, QWidget *parent)
    : ControllerChooseKeyView(
          corvatChooserKeys(offeredKeys(keyType, needNullKey, GamepadManager::shared().currentPlatform)),
          quint8(keyType),
          [](quint8 key, QWidget *tileParent) -> KeyImageView * {
              return new CorvatCustomImageView(key, true, tileParent);
          },
          [](quint8 key) { return CorvatKeys::caseName(CorvatKeyType(key)); }, parent, corvatChooserLook(keyType)),
      keyType(keyType), needNullKey(needNullKey),
      items(offeredKeys(keyType, needNullKey, GamepadManager::shared().currentPlatform))
{
    ControllerChooseKeyView::clickHandle = [this](quint8 key) {
        const auto chosen = CorvatKeys::fromRaw(key);
        if (chosen && clickHandle)
            clickHandle(*chosen);
    };
}

QList<CorvatKeyType> CorvatChooseKeyView::offeredKeys(CorvatKeyType keyType, bool needNullKey, GamepadMode platform)
{
    using K = CorvatKeyType;
    QList<K> out;
    for (K k : CorvatKeys::allKeys()) {
        if (k == K::Key_R4 || k == K::Key_L4 || k == K::Key_PR || k == K::Key_PL || k == K::Key_Star
            || k == K::Key_Turbo)
            continue;
        if (k == K::Key_N && !needNullKey)
            continue;
        out.append(k);
    }
    if (keyType == K::Key_Star) {
        out.append(K::Key_Star);
        if (platform == GamepadMode::switchMode)
            out.append(K::Key_Turbo);
    }
    return out;
}

QRect CorvatChooseKeyView::tileRect(int i, QSize size, bool wideFourthRow)
{
    return ControllerChooseKeyView::tileRect(i, size, wideFourthRow ? kCorvatWideFromRow : -1);
}

QList<CorvatCustomImageView *> CorvatChooseKeyView::tiles() const
{
    QList<CorvatCustomImageView *> out;
    for (KeyImageView *tile : ControllerChooseKeyView::tiles())
        out.append(static_cast<CorvatCustomImageView *>(tile));
    return out;
}

CorvatCustomImageView *CorvatChooseKeyView::tileFor(CorvatKeyType key) const
{
    return static_cast<CorvatCustomImageView *>(ControllerChooseKeyView::tileFor(quint8(key)));
}
