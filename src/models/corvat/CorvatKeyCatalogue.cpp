#include "models/corvat/CorvatKeyCatalogue.h"

#include "gamepad/views/CustomImageView.h"

#include "device/GamepadManager.h"
#include "platform/Localizer.h"

namespace CorvatKeys {

namespace {

using CK = CorvatKeyType;

// One key: its group, bit index and leader line, and its picture stem and
// title, with what the Switch and X-input platforms show instead (nullptr:
// the same). A title of nullptr is the localised "连发".
struct CatalogueRow {
    CK key;
    const char *name;
    quint8 group;
    quint8 index;
    std::array<QPointF, 4> points;
    const char *image;
    const char *title;
    const char *switchImage = nullptr;
    const char *switchTitle = nullptr;
    const char *xinputImage = nullptr;
};

const std::array<CatalogueRow, keyCount> &corvatRows()
{
    using P = std::array<QPointF, 4>;
    static const std::array<CatalogueRow, keyCount> table{{
        {CK::Key_A, "Key_A", 1, 14, P{{{838, 493}, {746, 493}, {684, 425}, {684, 411}}}, "A", "A"},
        {CK::Key_B, "Key_B", 1, 13, P{{{838, 383}, {759, 383}, {736, 358}, {}}}, "B", "B"},
        {CK::Key_X, "Key_X", 1, 5, P{{{841, 438}, {757, 438}, {683, 357}, {668, 358}}}, "X", "X"},
        {CK::Key_Y, "Key_Y", 1, 6, P{{{836, 326}, {701, 326}, {}, {}}}, "Y", "Y"},
        {CK::Key_L, "Key_L", 3, 11, P{{{827, 272}, {664, 272}, {}, {}}}, "L1", "L1", "L"},
        {CK::Key_L2, "Key_L2", 3, 15, P{{{836, 326}, {731, 326}, {714, 306}, {}}}, "L2", "L2", "ZL"},
        {CK::Key_LeftJoy, "Key_LeftJoy", 0, 2, P{{{0, 327}, {83, 327}, {106, 347}, {121, 347}}}, "L3", "L3"},
        {CK::Key_R, "Key_R", 2, 12, P{{{0, 271}, {165, 271}, {}, {}}}, "R1", "R1", "R", "R"},
        {CK::Key_R2, "Key_R2", 2, 16, P{{{0, 326}, {107, 326}, {124, 306}, {}}}, "R2", "R2", "ZR", "R"},
        {CK::Key_RightJoy, "Key_RightJoy", 1, 3, P{{{836, 547}, {638, 547}, {610, 515}, {610, 475}}}, "R3", "R3"},
        {CK::Key_Reduce, "Key_Reduce", 0, 4, P{{{0, 272}, {205, 272}, {231, 302}, {}}}, "Select", "Select", nullptr,
         nullptr, "View"},
        {CK::Key_Add, "Key_Add", 1, 1, P{{{836, 272}, {630, 272}, {604, 302}, {}}}, "Start", "Start", nullptr, nullptr,
         "Menu"},
        {CK::Key_Home, "Key_Home", 4, 18, P{}, "Home", "N"},
        {CK::Key_Up, "Key_Up", 0, 10, P{{{0, 382}, {217, 382}, {227, 394}, {}}}, "Up", "Up"},
        {CK::Key_Down, "Key_Down", 0, 9, P{{{0, 492}, {170, 492}, {193, 466}, {208, 466}}}, "Down", "Down"},
        {CK::Key_Left, "Key_Left", 0, 8, P{{{0, 437}, {182, 437}, {}, {}}}, "Left", "Left"},
        {CK::Key_Right, "Key_Right", 0, 7, P{{{0, 547}, {232, 547}, {259, 515}, {259, 457}}}, "Right", "Right"},
        {CK::Key_R4, "Key_R4", 2, 28, P{{{0, 381}, {128, 381}, {190, 309}, {190, 276}}}, "Null", "P4"},
        {CK::Key_L4, "Key_L4", 3, 27, P{{{836, 381}, {709, 381}, {648, 310}, {648, 276}}}, "Null", "P3"},
        {CK::Key_PR, "Key_PR", 2, 24, P{{{0, 437}, {163, 437}, {}, {}}}, "Null", "P1", nullptr, "PR"},
        {CK::Key_PL, "Key_PL", 3, 25, P{{{836, 439}, {674, 439}, {}, {}}}, "Null", "P2"},
        {CK::Key_N, "Key_N", 4, 0, P{}, "Null", "N"},
        {CK::Key_Star, "Key_Star", 0, 0, P{}, "", ""},
        {CK::Key_Turbo, "Key_Turbo", 4, 17, P{}, "Share", nullptr},
    }};
    return table;
}

} // namespace

const std::array<CorvatKeyType, keyCount> &allKeys()
{
    static const std::array<CorvatKeyType, keyCount> keys = [] {
        std::array<CorvatKeyType, keyCount> out{};
        for (int i = 0; i < keyCount; ++i)
            out[i] = CorvatKeyType(i);
        return out;
    }();
    return keys;
}

std::optional<CorvatKeyType> fromRaw(int raw)
{
    if (raw < 0 || raw >= keyCount)
        return std::nullopt;
    return CorvatKeyType(raw);
}

QString caseName(CorvatKeyType key)
{
    const auto k = fromRaw(int(key));
    return k ? QLatin1String(corvatRows()[std::size_t(*k)].name) : QString();
}

CorvatKeyDisplay keyConfig(CorvatKeyType key, GamepadMode platform)
{
    if (!fromRaw(int(key)))
        return {};
    const CatalogueRow &row = corvatRows()[std::size_t(key)];
    const bool sw = platform == GamepadMode::switchMode;
    const bool xinput = platform == GamepadMode::xinputMode;
    const char *image = sw && row.switchImage ? row.switchImage : xinput && row.xinputImage ? row.xinputImage : row.image;
    const char *title = sw && row.switchTitle ? row.switchTitle : row.title;
    CorvatKeyDisplay d;
    d.points = row.points;
    d.group = row.group;
    d.index = row.index;
    if (*image)
        d.imageName = QStringLiteral("mapping_%1_Normal").arg(QLatin1String(image));
    d.title = title ? QString::fromUtf8(title) : L(QStringLiteral("连发"));
    return d;
}

CorvatKeyDisplay keyConfig(CorvatKeyType key) { return keyConfig(key, GamepadManager::shared().currentPlatform); }

std::optional<CorvatKeyType> keyIndexLookup(quint8 index)
{
    for (CorvatKeyType k : allKeys()) {
        const quint8 i = corvatRows()[std::size_t(k)].index;
        if (index == 29 ? (i == 21 || i == 17) : i == index)
            return k;
    }
    return std::nullopt;
}

namespace {
// The Corvat pages' key pictures draw from this catalogue.
const bool keyTableRegistered = [] {
    CorvatCustomImageView::keyTable() = [](quint8 key) {
        const auto k = fromRaw(key);
        if (!k)
            return KeyDisplayRecord{};
        const CorvatKeyDisplay d = keyConfig(*k);
        return KeyDisplayRecord{d.imageName, d.title};
    };
    return true;
}();
} // namespace

} // namespace CorvatKeys

int CorvatKeyDisplay::linePointCount() const
{
    int n = 0;
    while (n < int(points.size()) && points[n].y() != 0)
        ++n;
    return n;
}
