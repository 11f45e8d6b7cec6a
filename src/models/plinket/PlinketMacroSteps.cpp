/*
 * Converts macros between two forms: records, each holding the full key and stick state with a
 * duration, and a list of press, release and wait items. Going to items, each record is compared
 * with the one before and only the differences are written. Going back, the items are replayed
 * onto a running state, and each wait stores a snapshot of it. Both directions start with no keys
 * held and both sticks neutral, and share one table of stick directions.
 */
#include "models/plinket/PlinketMacroSteps.h"

#include "macro/ControllerMacroSteps.h"

#include "device/GamepadManager.h"

#include <algorithm>
#include <array>

namespace PlinketMacroSteps {

namespace {

using ControllerMacroSteps::kNeutralStick;

struct Position {
    const char *direction;
    quint16 value;
};

// The high byte runs from 00 (up) to FF (down) and the low byte from 00 (left) to FF (right), with
// 7F in the middle. 0x0000 is therefore a real direction, LeftUp, and must not be taken as "no
// value".
constexpr std::array<Position, 8> kPositions{{
    {"Up", 0x007F},
    {"UpRight", 0x00FF},
    {"Right", 0x7FFF},
    {"RightDown", 0xFFFF},
    {"Down", 0xFF7F},
    {"DownLeft", 0xFF00},
    {"Left", 0x7F00},
    {"LeftUp", 0x0000},
}};

PavlinMacroKeyModel plinketKeyItem(const QString &name, bool pressed)
{
    return {pressed ? PavlinKeyStatusEnum::KeyDown : PavlinKeyStatusEnum::KeyUp, 0, 0, name};
}

// The old direction is released before the new one is pressed: from Up to Right gives JoyLUp
// released, then JoyLRight pressed. In the other order, macroRecords() would finish with the stick
// neutral, as a release resets it whatever direction it names.
void appendStickItems(quint16 now, quint16 before, bool left, QList<PavlinMacroKeyModel> &out)
{
    if (now == before)
        return;
    if (const auto old = stickDirectionName(before, left))
        out.append(plinketKeyItem(*old, false));
    if (const auto fresh = stickDirectionName(now, left))
        out.append(plinketKeyItem(*fresh, true));
}

// A wait text as milliseconds: 0 for text that is not a whole number or is
// negative, at most 65535.
quint16 waitMs(const QString &text)
{
    const auto v = parseSignedDecimal(text);
    if (!v || *v < 0)
        return 0;
    return quint16(std::min<qint64>(*v, 65535));
}

} // namespace

// Only the eight exact table values have a name; for any other value no item is written.
std::optional<QString> stickDirectionName(quint16 value, bool left)
{
    for (const Position &p : kPositions)
        if (p.value == value)
            return (left ? QStringLiteral("JoyL") : QStringLiteral("JoyR")) + QLatin1String(p.direction);
    return std::nullopt;
}

quint16 stickValue(const QString &name)
{
    if (!name.startsWith(QLatin1String("JoyL")) && !name.startsWith(QLatin1String("JoyR")))
        return kNeutralStick;
    const QString direction = name.mid(4);
    for (const Position &p : kPositions)
        if (direction == QLatin1String(p.direction))
            return p.value;
    return kNeutralStick;
}

// Outside switch mode A and B, and X and Y, trade places before the lookup, so "A" gives the mask
// of "B". Other names are looked up unchanged.
quint16 keyMask(const QString &name, GamepadMode platform)
{
    if (platform != GamepadMode::switchMode) {
        static const QString exchanged[][2] = {{"A", "B"}, {"B", "A"}, {"X", "Y"}, {"Y", "X"}};
        for (const auto &pair : exchanged)
            if (name == pair[0])
                return ControllerMacroSteps::controllerKeyMask(pair[1]);
    }
    return ControllerMacroSteps::controllerKeyMask(name);
}

void appendKeyItems(quint16 mask, bool pressed, QList<PavlinMacroKeyModel> &into)
{
    for (const QString &name : ControllerMacroSteps::controllerMacroKeyNames(mask))
        into.append(plinketKeyItem(name, pressed));
}

QList<PavlinMacroKeyModel> macroItems(const QList<RecordContent> &records)
{
    quint16 keys = 0;
    quint16 left = kNeutralStick;
    quint16 right = kNeutralStick;
    QList<PavlinMacroKeyModel> out;
    for (const RecordContent &r : records) {
        // Bits set now but not before are presses, the reverse are releases: going from 0x3 to 0x6
        // presses 0x4 and releases 0x1.
        appendKeyItems(r.keys & ~keys, true, out);
        appendKeyItems(keys & ~r.keys, false, out);
        appendStickItems(r.leftJoy, left, true, out);
        appendStickItems(r.rightJoy, right, false, out);
        // A record of zero duration still writes its key changes, but no wait. The duration also
        // goes into the name as text, which is where macroRecords() reads it.
        if (r.msTimes != 0)
            out.append({PavlinKeyStatusEnum::KeyTime, 0, r.msTimes, QString::number(r.msTimes)});
        keys = r.keys;
        left = r.leftJoy;
        right = r.rightJoy;
    }
    return out;
}

QList<RecordContent> macroRecords(const QList<PavlinMacroKeyModel> &items, GamepadMode platform)
{
    quint16 keys = 0;
    quint16 left = kNeutralStick;
    quint16 right = kNeutralStick;
    QList<RecordContent> out;
    // Presses and releases only change the running state, so those between two waits merge into
    // one record. A pressed, a wait of "50", A released gives a 50 ms record with the key held,
    // then the closing record.
    for (const PavlinMacroKeyModel &item : items) {
        const bool isLeft = item.name.startsWith(QLatin1String("JoyL"));
        const bool isRight = item.name.startsWith(QLatin1String("JoyR"));
        switch (item.keyState) {
        case PavlinKeyStatusEnum::KeyDown:
            if (isLeft)
                left = stickValue(item.name);
            else if (isRight)
                right = stickValue(item.name);
            else
                keys |= keyMask(item.name, platform);
            break;
        case PavlinKeyStatusEnum::KeyUp:
            if (isLeft)
                left = kNeutralStick;
            else if (isRight)
                right = kNeutralStick;
            else
                keys &= ~keyMask(item.name, platform);
            break;
        case PavlinKeyStatusEnum::KeyTime:
            out.append(RecordContent{waitMs(item.name), keys, 0, left, right});
            break;
        }
    }
    // Ends every macro with all released, even an empty list. Changes after the last wait get no
    // record of their own.
    out.append(RecordContent{0, 0, 0, kNeutralStick, kNeutralStick});
    return out;
}

// Takes the platform current at the time of the call, so the same items can give different key
// masks after a mode change.
QList<RecordContent> macroRecords(const QList<PavlinMacroKeyModel> &items)
{
    return macroRecords(items, GamepadManager::shared().currentPlatform);
}

} // namespace PlinketMacroSteps
