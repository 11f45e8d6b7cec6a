/*
 * Combines a per-key table with the face shared by the controllers to give the display data of a
 * Corvat key: picture name, title, group, index and line points. The key's enum value is the row
 * number, so a lookup by key is direct, while a lookup by index scans the keys in enum order.
 * Titles depend on the platform, either passed in or read from GamepadManager at the call. A
 * static initialiser hands the same lookup to the key picture view.
 */
#include "models/corvat/CorvatKeyCatalogue.h"

#include "gamepad/views/CustomImageView.h"

#include "device/GamepadManager.h"

namespace CorvatKeys {

namespace {

using CK = CorvatKeyType;

// What differs on the Corvat: each key's label group, bit index and leader
// line.
struct CatalogueRow {
    quint8 group;
    quint8 index;
    // Unused places at the end stay {}, because linePointCount() stops at the first point whose y
    // is 0. A real point therefore needs a nonzero y, while x may be 0.
    std::array<QPointF, 4> points;
};

const std::array<CatalogueRow, keyCount> &corvatRows()
{
    using P = std::array<QPointF, 4>;
    // Rows must stand in CorvatKeyType order. A row left out still compiles: the rows after it
    // move up one key and the last key reads as zeros.
    static const std::array<CatalogueRow, keyCount> table{{
        {1, 14, P{{{838, 493}, {746, 493}, {684, 425}, {684, 411}}}}, // Key_A
        {1, 13, P{{{838, 383}, {759, 383}, {736, 358}, {}}}}, // Key_B
        {1, 5, P{{{841, 438}, {757, 438}, {683, 357}, {668, 358}}}}, // Key_X
        {1, 6, P{{{836, 326}, {701, 326}, {}, {}}}}, // Key_Y
        {3, 11, P{{{827, 272}, {664, 272}, {}, {}}}}, // Key_L
        {3, 15, P{{{836, 326}, {731, 326}, {714, 306}, {}}}}, // Key_L2
        {0, 2, P{{{0, 327}, {83, 327}, {106, 347}, {121, 347}}}}, // Key_LeftJoy
        {2, 12, P{{{0, 271}, {165, 271}, {}, {}}}}, // Key_R
        {2, 16, P{{{0, 326}, {107, 326}, {124, 306}, {}}}}, // Key_R2
        {1, 3, P{{{836, 547}, {638, 547}, {610, 515}, {610, 475}}}}, // Key_RightJoy
        {0, 4, P{{{0, 272}, {205, 272}, {231, 302}, {}}}}, // Key_Reduce
        {1, 1, P{{{836, 272}, {630, 272}, {604, 302}, {}}}}, // Key_Add
        {4, 18, P{}}, // Key_Home
        {0, 10, P{{{0, 382}, {217, 382}, {227, 394}, {}}}}, // Key_Up
        {0, 9, P{{{0, 492}, {170, 492}, {193, 466}, {208, 466}}}}, // Key_Down
        {0, 8, P{{{0, 437}, {182, 437}, {}, {}}}}, // Key_Left
        {0, 7, P{{{0, 547}, {232, 547}, {259, 515}, {259, 457}}}}, // Key_Right
        {2, 28, P{{{0, 381}, {128, 381}, {190, 309}, {190, 276}}}}, // Key_R4
        {3, 27, P{{{836, 381}, {709, 381}, {648, 310}, {648, 276}}}}, // Key_L4
        {2, 24, P{{{0, 437}, {163, 437}, {}, {}}}}, // Key_PR
        {3, 25, P{{{836, 439}, {674, 439}, {}, {}}}}, // Key_PL
        {4, 0, P{}}, // Key_N
        {0, 0, P{}}, // Key_Star
        {4, 17, P{}}, // Key_Turbo
    }};
    return table;
}

// The shared face with what the Corvat shows differently.
ControllerKeyFace corvatFace(CorvatKeyType key, GamepadMode platform)
{
    ControllerKeyFace f = ControllerKeys::face(key, platform);
    switch (key) {
    case CK::Key_R:
    case CK::Key_R2:
        if (platform == GamepadMode::switchMode)
            f.title = "R";
        break;
    case CK::Key_PR:
        if (platform == GamepadMode::switchMode)
            f.title = "PR";
        break;
    case CK::Key_Star:
        f = {"", ""};
        break;
    default:
        break;
    }
    return f;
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

std::optional<CorvatKeyType> fromRaw(int raw) { return ControllerKeys::fromRaw(raw); }

QString caseName(CorvatKeyType key) { return ControllerKeys::name(key); }

CorvatKeyDisplay keyConfig(CorvatKeyType key, GamepadMode platform)
{
    // Checked before the cast to size_t below, so a value fromRaw() rejects gets a default display
    // and never indexes the table.
    if (!fromRaw(int(key)))
        return {};
    const CatalogueRow &row = corvatRows()[std::size_t(key)];
    const ControllerKeyFace face = corvatFace(key, platform);
    CorvatKeyDisplay d;
    d.points = row.points;
    d.group = row.group;
    d.index = row.index;
    d.imageName = face.imageName();
    d.title = face.titleText();
    return d;
}

CorvatKeyDisplay keyConfig(CorvatKeyType key) { return keyConfig(key, GamepadManager::shared().currentPlatform); }

std::optional<CorvatKeyType> keyIndexLookup(quint8 index)
{
    for (CorvatKeyType k : allKeys()) {
        const quint8 i = corvatRows()[std::size_t(k)].index;
        // Index 29 is an alias for 21 or 17, so with this table it finds the row holding 17, as 17
        // itself does. Where rows share an index the earlier key wins: 0 stands in two rows and
        // gives the first.
        if (index == 29 ? (i == 21 || i == 17) : i == index)
            return k;
    }
    return std::nullopt;
}

namespace {
// The Corvat pages' key pictures draw from this catalogue.
const bool keyTableRegistered = [] {
    // Runs during static initialisation. The platform is read only when a picture asks for its
    // key, so a later platform change shows in the next lookup.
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
    // For example, {838, 383}, {759, 383}, {736, 358}, {} counts 3, and a row with P{} counts 0.
    // The size check ends the loop when all four points are used.
    while (n < int(points.size()) && points[n].y() != 0)
        ++n;
    return n;
}
