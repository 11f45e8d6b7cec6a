// The Corvat function page's macro tab: the shared controller macro tab
// over the Corvat keys and pictures, the controllers' shared macro cache
// ("LundenMacro_<mode>") and the edited slot's bind table (which the
// controller keeps at 500 + 216 x slot of its configuration block).

#include "models/corvat/CorvatMacroTab.h"

#include "models/corvat/CorvatKeyCatalogue.h"

#include "device/GamepadManager.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/KOpenConfigView.h"
#include "macro/LundenMacroCacheManager.h"

namespace CorvatMacroTab {

namespace {

KeyPlacement placementOf(const CorvatKeyDisplay &d)
{
    // A key without a leader line has no place beside the pictures.
    if (d.linePointCount() == 0)
        return KeyPlacement::hidden;
    switch (d.group) {
    case 0: return KeyPlacement::frontLeft;
    case 1: return KeyPlacement::frontRight;
    case 2: return KeyPlacement::backLeft;
    case 3: return KeyPlacement::backRight;
    default: return KeyPlacement::hidden;
    }
}

} // namespace

KeyMap keyFunction(CorvatKeyType key)
{
    const quint8 index = CorvatKeys::keyConfig(key, GamepadMode::xinputMode).index;
    // Indices name KeyMap cases; only the cases up to 29 are button bits.
    if (index >= 30)
        return KeyMap::K_N;
    return allKeyMaps()[index];
}

const ControllerKeyCatalogue &catalogue()
{
    static const ControllerKeyCatalogue c{
        .keyCount = CorvatKeys::keyCount,
        .keyName = [](int key) { return CorvatKeys::caseName(CorvatKeyType(key)); },
        .keyConfig =
            [](int key, GamepadMode platform) {
                KeyConfigInfo info;
                const auto k = CorvatKeys::fromRaw(key);
                if (!k)
                    return info;
                const CorvatKeyDisplay d = CorvatKeys::keyConfig(*k, platform);
                info.k1 = d.points[0];
                info.k2 = d.points[1];
                info.k3 = d.points[2];
                info.k4 = d.points[3];
                info.imageName = d.imageName;
                info.placement = placementOf(d);
                info.keyMap = keyFunction(*k);
                info.title = d.title;
                return info;
            },
        .defaultKeys =
            [](GamepadMode) {
                using K = KeyMap;
                static constexpr std::array<KeyMap, ControllerKeyCatalogue::DefaultKeys{}.size()> defaults{
                    K::K_A,  K::K_B,    K::K_X,      K::K_Y,    K::K_L1,   K::K_R1,   K::K_L2,    K::K_R2,
                    K::K_L3, K::K_R3,   K::K_Select, K::K_Start, K::K_Star, K::K_Home, K::K_Up,   K::K_Down,
                    K::K_Left, K::K_Right, K::K_P1,  K::K_P2,   K::K_P3,   K::K_P4};
                ControllerKeyCatalogue::DefaultKeys keys{};
                for (std::size_t i = 0; i < keys.size(); ++i)
                    keys[i] = quint32(rawValue(defaults[i]));
                return keys;
            },
    };
    return c;
}

std::pair<QString, QString> pictures(int typeCobbet, GamepadMode platform)
{
    const bool bluetooth = platform == GamepadMode::dinputMode;
    if (typeCobbet == 3)
        return {QStringLiteral("Cobbet-Map-x"), bluetooth ? QStringLiteral("cobbet-x-bt") : QStringLiteral("cobbet-x-2.4")};
    if (typeCobbet == 2)
        return {QStringLiteral("Cobbet-Map-m"), bluetooth ? QStringLiteral("cobbet-m-bt") : QStringLiteral("cobbet-m-2.4")};
    return {QStringLiteral("Cobbet-map-正面"),
            bluetooth ? QStringLiteral("Cobbet-map-蓝牙") : QStringLiteral("Cobbet-map-2.4G")};
}

ControllerMacroProfile profile()
{
    ControllerMacroProfile p;
    p.keys = &catalogue();
    p.makeKeyView = [](int key, QWidget *parent) -> KeyImageView * {
        auto *v = new CorvatCustomImageView(quint8(key), true, parent);
        v->setObjectName(QStringLiteral("mouseKeyView_") + CorvatKeys::caseName(CorvatKeyType(key)));
        return v;
    };
    const int variant = KOpenConfigView::typeCobbetProvider ? KOpenConfigView::typeCobbetProvider() : 1;
    const auto [front, back] = pictures(variant, GamepadManager::shared().currentPlatform);
    p.frontPicture = front;
    p.backPicture = back;
    p.cache = &LundenMacroCacheManager::shared();
    p.slotTable = []() -> RecordMacroFunRecord & {
        return KSaveGamepadData::shared().currentCorvatConfig.recordMacroFun;
    };
    return p;
}

namespace {
const bool registered = FunctionTabPages::registerTab(
    QStringLiteral("corvat"), FunctionType::lundenMacro,
    [](QWidget *parent) -> FunctionTabPage * { return new ControllerMacroTabPage(profile(), parent); });
} // namespace

} // namespace CorvatMacroTab
