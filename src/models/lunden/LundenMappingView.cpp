/*
 * Fits the shared mapping tab to the Lunden: profile() collects the field layout, pictures, key
 * images and chooser contents, make() builds the view from it, and a static initialiser registers
 * make() as the family's mapping tab. chooserKeys() decides which keys can be picked for the key
 * being edited.
 */
#include "models/lunden/LundenMappingView.h"

#include "models/lunden/LundenProfile.h"

#include "gamepad/views/CustomImageView.h"

#include "device/SDeviceType.h"

namespace LundenMappingView {

QList<LundenKeyType> chooserKeys(LundenKeyType key, GamepadMode platform)
{
    using K = LundenKeyType;
    QList<K> out;
    for (int i = 0; i < LundenKeyCatalogue::keyCount; ++i) {
        const K k = K(i);
        // These keys are left out for every edited key; the star and turbo keys can only come back
        // through the branch for the star key below.
        if (k == K::Key_R4 || k == K::Key_L4 || k == K::Key_PR || k == K::Key_PL || k == K::Key_Star
            || k == K::Key_Turbo)
            continue;
        out.append(k);
    }
    if (key == K::Key_Star) {
        out.append(K::Key_Star);
        if (platform == GamepadMode::switchMode)
            out.append(K::Key_Turbo);
    }
    // Swaps by position, so it relies on the loop having put the face keys first: A, B, X, Y
    // becomes B, A, Y, X. Anything added ahead of them would be swapped instead. The size check
    // keeps the indices valid.
    if (platform == GamepadMode::xinputMode && out.size() >= 4) {
        out.swapItemsAt(0, 1);
        out.swapItemsAt(2, 3);
    }
    return out;
}

QString pictureName(bool back, int colour)
{
    QString name = back ? QStringLiteral("LundenbackMapping") : QStringLiteral("LundenMapping");
    if (colour == 1)
        name += QStringLiteral("_tr");
    return name;
}

MappingViewProfile profile()
{
    MappingViewProfile p;
    p.fields = LundenProfile::fields();
    // The colour number is read at each call, not when the profile is made.
    p.picture = [](bool back) { return pictureName(back, SDeviceType::shared().currentNumber); };
    p.makeKeyImage = [](quint8 key, bool chooser, QWidget *parent) -> KeyImageView * {
        return new CustomImageView(key, chooser, parent);
    };
    p.chooserKeys = [](quint8 key, GamepadMode platform) {
        QList<quint8> out;
        for (LundenKeyType k : chooserKeys(LundenKeyType(key), platform))
            out.append(quint8(k));
        return out;
    };
    p.starKey = quint8(LundenKeyType::Key_Star);
    p.turboKey = quint8(LundenKeyType::Key_Turbo);
    return p;
}

ControllerMappingView *make(QWidget *parent)
{
    auto *view = new ControllerMappingView(profile(), parent);
    view->setObjectName(QStringLiteral("LundenMappingView"));
    return view;
}

namespace {
const bool registeredLundenMappingView = FunctionTabPages::registerTab(QStringLiteral("lunden"), FunctionType::lundenMapping,
                                                      [](QWidget *parent) { return make(parent); });
} // namespace

} // namespace LundenMappingView
