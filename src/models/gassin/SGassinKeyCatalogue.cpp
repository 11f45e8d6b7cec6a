#include "models/gassin/SGassinKeyCatalogue.h"

#include "device/GamepadManager.h"

namespace SGassinKeys {

namespace {

using GK = SGassinKeyType;

// A face button's Switch-order display: its place (leader line) and its own
// index, title and picture; `partner` is the key whose name it takes on the
// X-input platform.
struct Face {
    GK key;
    GK partner;
    std::array<QPointF, 4> points;
};

const std::array<Face, 4> &faces()
{
    using P = std::array<QPointF, 4>;
    static const std::array<Face, 4> table{{
        {GK::Key_A, GK::Key_B, P{{{838, 383}, {759, 383}, {736, 358}, {}}}},
        {GK::Key_B, GK::Key_A, P{{{838, 493}, {746, 493}, {684, 425}, {684, 411}}}},
        {GK::Key_X, GK::Key_Y, P{{{836, 326}, {701, 326}, {}, {}}}},
        {GK::Key_Y, GK::Key_X, P{{{841, 438}, {757, 438}, {683, 357}, {668, 358}}}},
    }};
    return table;
}

} // namespace

CorvatKeyDisplay keyConfig(SGassinKeyType key, GamepadMode platform)
{
    CorvatKeyDisplay d = CorvatKeys::keyConfig(key, platform);
    for (const Face &f : faces()) {
        if (f.key != key)
            continue;
        const bool xinput = platform == GamepadMode::xinputMode;
        // The name, picture and bit of the partner on X-input, its own
        // elsewhere; the place never moves.
        d = CorvatKeys::keyConfig(xinput ? f.partner : f.key, platform);
        d.points = f.points;
        return d;
    }
    const bool sw = platform == GamepadMode::switchMode;
    switch (key) {
    case GK::Key_L:
        if (sw)
            d.title = QStringLiteral("L");
        break;
    case GK::Key_L2:
        if (sw)
            d.title = QStringLiteral("ZL");
        break;
    case GK::Key_R2:
        if (sw)
            d.title = QStringLiteral("ZR");
        break;
    case GK::Key_R4: d.title = QStringLiteral("R4"); break;
    case GK::Key_L4: d.title = QStringLiteral("L4"); break;
    case GK::Key_PR:
        d.title = QStringLiteral("PR");
        d.index = 25;
        break;
    case GK::Key_PL:
        d.title = QStringLiteral("PL");
        d.index = 24;
        break;
    default: break;
    }
    return d;
}

CorvatKeyDisplay keyConfig(SGassinKeyType key) { return keyConfig(key, GamepadManager::shared().currentPlatform); }

std::optional<SGassinKeyType> keyIndexLookup(quint8 index, GamepadMode platform)
{
    for (SGassinKeyType k : CorvatKeys::allKeys()) {
        const quint8 i = keyConfig(k, platform).index;
        if (index == 29 ? (i == 21 || i == 17) : i == index)
            return k;
    }
    return std::nullopt;
}

std::optional<SGassinKeyType> keyIndexLookup(quint8 index)
{
    return keyIndexLookup(index, GamepadManager::shared().currentPlatform);
}

} // namespace SGassinKeys
