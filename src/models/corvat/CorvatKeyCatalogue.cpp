#include "models/corvat/CorvatKeyCatalogue.h"

#include "gamepad/views/CustomImageView.h"

#include "device/GamepadManager.h"
#include "platform/Localizer.h"

namespace CorvatKeys {

namespace {

using K = CorvatKeyType;

struct Row {
    K key;
    const char *name;
    quint8 group;
    quint8 index;
    std::array<QPointF, 4> points;
};

// Group, bit index and leader line of each key; titles and pictures, which
// follow the platform, are chosen in keyConfig().
const std::array<Row, keyCount> &rows()
{
    static const std::array<Row, keyCount> table{{
        {K::Key_A, "Key_A", 1, 14, {{{838, 493}, {746, 493}, {684, 425}, {684, 411}}}},
        {K::Key_B, "Key_B", 1, 13, {{{838, 383}, {759, 383}, {736, 358}, {}}}},
        {K::Key_X, "Key_X", 1, 5, {{{841, 438}, {757, 438}, {683, 357}, {668, 358}}}},
        {K::Key_Y, "Key_Y", 1, 6, {{{836, 326}, {701, 326}, {}, {}}}},
        {K::Key_L, "Key_L", 3, 11, {{{827, 272}, {664, 272}, {}, {}}}},
        {K::Key_L2, "Key_L2", 3, 15, {{{836, 326}, {731, 326}, {714, 306}, {}}}},
        {K::Key_LeftJoy, "Key_LeftJoy", 0, 2, {{{0, 327}, {83, 327}, {106, 347}, {121, 347}}}},
        {K::Key_R, "Key_R", 2, 12, {{{0, 271}, {165, 271}, {}, {}}}},
        {K::Key_R2, "Key_R2", 2, 16, {{{0, 326}, {107, 326}, {124, 306}, {}}}},
        {K::Key_RightJoy, "Key_RightJoy", 1, 3, {{{836, 547}, {638, 547}, {610, 515}, {610, 475}}}},
        {K::Key_Reduce, "Key_Reduce", 0, 4, {{{0, 272}, {205, 272}, {231, 302}, {}}}},
        {K::Key_Add, "Key_Add", 1, 1, {{{836, 272}, {630, 272}, {604, 302}, {}}}},
        {K::Key_Home, "Key_Home", 4, 18, {}},
        {K::Key_Up, "Key_Up", 0, 10, {{{0, 382}, {217, 382}, {227, 394}, {}}}},
        {K::Key_Down, "Key_Down", 0, 9, {{{0, 492}, {170, 492}, {193, 466}, {208, 466}}}},
        {K::Key_Left, "Key_Left", 0, 8, {{{0, 437}, {182, 437}, {}, {}}}},
        {K::Key_Right, "Key_Right", 0, 7, {{{0, 547}, {232, 547}, {259, 515}, {259, 457}}}},
        {K::Key_R4, "Key_R4", 2, 28, {{{0, 381}, {128, 381}, {190, 309}, {190, 276}}}},
        {K::Key_L4, "Key_L4", 3, 27, {{{836, 381}, {709, 381}, {648, 310}, {648, 276}}}},
        {K::Key_PR, "Key_PR", 2, 24, {{{0, 437}, {163, 437}, {}, {}}}},
        {K::Key_PL, "Key_PL", 3, 25, {{{836, 439}, {674, 439}, {}, {}}}},
        {K::Key_N, "Key_N", 4, 0, {}},
        {K::Key_Star, "Key_Star", 0, 0, {}},
        {K::Key_Turbo, "Key_Turbo", 4, 17, {}},
    }};
    return table;
}

QString picture(const char *stem) { return QStringLiteral("mapping_%1_Normal").arg(QLatin1String(stem)); }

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
    return k ? QLatin1String(rows()[std::size_t(*k)].name) : QString();
}

CorvatKeyDisplay keyConfig(CorvatKeyType key, GamepadMode platform)
{
    if (!fromRaw(int(key)))
        return {};
    const Row &row = rows()[std::size_t(key)];
    const bool sw = platform == GamepadMode::switchMode;
    const bool xinput = platform == GamepadMode::xinputMode;
    CorvatKeyDisplay d;
    d.points = row.points;
    d.group = row.group;
    d.index = row.index;
    switch (key) {
    case K::Key_A:
        d = {d.points, picture("A"), d.group, d.index, QStringLiteral("A")};
        break;
    case K::Key_B:
        d = {d.points, picture("B"), d.group, d.index, QStringLiteral("B")};
        break;
    case K::Key_X:
        d = {d.points, picture("X"), d.group, d.index, QStringLiteral("X")};
        break;
    case K::Key_Y:
        d = {d.points, picture("Y"), d.group, d.index, QStringLiteral("Y")};
        break;
    case K::Key_L:
        d = {d.points, picture(sw ? "L" : "L1"), d.group, d.index, QStringLiteral("L1")};
        break;
    case K::Key_L2:
        d = {d.points, picture(sw ? "ZL" : "L2"), d.group, d.index, QStringLiteral("L2")};
        break;
    case K::Key_LeftJoy:
        d = {d.points, picture("L3"), d.group, d.index, QStringLiteral("L3")};
        break;
    case K::Key_R:
        d = {d.points, picture(sw ? "R" : "R1"), d.group, d.index, sw ? QStringLiteral("R") : QStringLiteral("R1")};
        break;
    case K::Key_R2:
        d = {d.points, picture(sw ? "ZR" : "R2"), d.group, d.index, sw ? QStringLiteral("R") : QStringLiteral("R2")};
        break;
    case K::Key_RightJoy:
        d = {d.points, picture("R3"), d.group, d.index, QStringLiteral("R3")};
        break;
    case K::Key_Reduce:
        d = {d.points, picture(xinput ? "View" : "Select"), d.group, d.index, QStringLiteral("Select")};
        break;
    case K::Key_Add:
        d = {d.points, picture(xinput ? "Menu" : "Start"), d.group, d.index, QStringLiteral("Start")};
        break;
    case K::Key_Home:
        d = {d.points, picture("Home"), d.group, d.index, QStringLiteral("N")};
        break;
    case K::Key_Up:
        d = {d.points, picture("Up"), d.group, d.index, QStringLiteral("Up")};
        break;
    case K::Key_Down:
        d = {d.points, picture("Down"), d.group, d.index, QStringLiteral("Down")};
        break;
    case K::Key_Left:
        d = {d.points, picture("Left"), d.group, d.index, QStringLiteral("Left")};
        break;
    case K::Key_Right:
        d = {d.points, picture("Right"), d.group, d.index, QStringLiteral("Right")};
        break;
    case K::Key_R4:
        d = {d.points, picture("Null"), d.group, d.index, QStringLiteral("P4")};
        break;
    case K::Key_L4:
        d = {d.points, picture("Null"), d.group, d.index, QStringLiteral("P3")};
        break;
    case K::Key_PR:
        d = {d.points, picture("Null"), d.group, d.index, sw ? QStringLiteral("PR") : QStringLiteral("P1")};
        break;
    case K::Key_PL:
        d = {d.points, picture("Null"), d.group, d.index, QStringLiteral("P2")};
        break;
    case K::Key_N:
        d = {d.points, picture("Null"), d.group, d.index, QStringLiteral("N")};
        break;
    case K::Key_Star:
        break; // no picture, no title
    case K::Key_Turbo:
        d = {d.points, picture("Share"), d.group, d.index, L(QStringLiteral("连发"))};
        break;
    }
    return d;
}

CorvatKeyDisplay keyConfig(CorvatKeyType key) { return keyConfig(key, GamepadManager::shared().currentPlatform); }

std::optional<CorvatKeyType> keyIndexLookup(quint8 index)
{
    for (CorvatKeyType k : allKeys()) {
        const quint8 i = rows()[std::size_t(k)].index;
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
