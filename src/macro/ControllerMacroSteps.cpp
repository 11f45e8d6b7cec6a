#include "macro/ControllerMacroSteps.h"

#include <array>
#include <utility>

namespace ControllerMacroSteps {

namespace {

const char *const kDirections[] = {"Up", "Down", "Left", "Right"};

quint8 lowByte(quint16 w) { return quint8(w & 0xFF); }
quint8 highByte(quint16 w) { return quint8(w >> 8); }
quint16 word(quint8 x, quint8 y) { return quint16(quint16(y) << 8 | x); }

// Applies a stick name ("JoyLUp"...) to the stick words; false when the
// name is not a stick direction.
bool applyStick(const QString &name, bool pressed, quint16 &left, quint16 &right)
{
    quint16 *stick = nullptr;
    if (name.startsWith(QLatin1String("JoyL")))
        stick = &left;
    else if (name.startsWith(QLatin1String("JoyR")))
        stick = &right;
    else
        return false;
    const QString dir = name.mid(4);
    quint8 x = lowByte(*stick);
    quint8 y = highByte(*stick);
    if (dir == QLatin1String("Up"))
        y = pressed ? 0x00 : 0x7F;
    else if (dir == QLatin1String("Down"))
        y = pressed ? 0xFF : 0x7F;
    else if (dir == QLatin1String("Left"))
        x = pressed ? 0x00 : 0x7F;
    else if (dir == QLatin1String("Right"))
        x = pressed ? 0xFF : 0x7F;
    else
        return false;
    *stick = word(x, y);
    return true;
}

// A delay item's milliseconds: 0 for text that is not a whole number (or
// one past the 64-bit range), for 0 and for negative numbers; at most 65535.
quint16 delayMs(const QString &text)
{
    const auto v = parseSignedDecimal(text);
    bool fits = false;
    text.toLongLong(&fits);
    return (v && fits && *v > 0) ? quint16(std::min<qint64>(*v, 65535)) : 0;
}

PavlinMacroKeyModel keyItem(const QString &name, bool pressed)
{
    return {pressed ? PavlinKeyStatusEnum::KeyDown : PavlinKeyStatusEnum::KeyUp, 0, 0, name};
}

} // namespace

void appendKeyItems(quint16 changed, bool pressed, QList<PavlinMacroKeyModel> &out)
{
    for (const QString &name : controllerMacroKeyNames(changed))
        out.append(keyItem(name, pressed));
}

void appendStickItems(quint16 now, quint16 before, bool isLeft, QList<PavlinMacroKeyModel> &out)
{
    if (now == before)
        return;
    const QString prefix = isLeft ? QStringLiteral("JoyL") : QStringLiteral("JoyR");
    const QSet<QString> oldNames = controllerStickDirectionNames(before);
    const QSet<QString> newNames = controllerStickDirectionNames(now);
    for (const char *d : kDirections)
        if (oldNames.contains(QLatin1String(d)) && !newNames.contains(QLatin1String(d)))
            out.append(keyItem(prefix + QLatin1String(d), false));
    for (const char *d : kDirections)
        if (newNames.contains(QLatin1String(d)) && !oldNames.contains(QLatin1String(d)))
            out.append(keyItem(prefix + QLatin1String(d), true));
}

QStringList controllerMacroKeyNames(quint16 mask)
{
    QStringList names;
    for (const KeyBits &d : controllerMacroDiagonalBits) {
        if ((mask & d.bits) == d.bits) {
            names.append(QLatin1String(d.name));
            mask &= ~d.bits;
        }
    }
    for (const KeyBits &k : controllerMacroKeyBits)
        if (mask & k.bits)
            names.append(QLatin1String(k.name));
    return names;
}

quint16 controllerKeyMask(const QString &name)
{
    for (const KeyBits &k : controllerMacroKeyBits)
        if (name == QLatin1String(k.name))
            return k.bits;
    for (const KeyBits &d : controllerMacroDiagonalBits)
        if (name == QLatin1String(d.name))
            return d.bits;
    return 0;
}

QSet<QString> controllerStickDirectionNames(quint16 w)
{
    const quint8 x = lowByte(w);
    const quint8 y = highByte(w);
    const bool xEdge = x == 0 || x == 255;
    const bool yEdge = y == 0 || y == 255;
    const bool xMid = x == 127;
    const bool yMid = y == 127;
    if (!((xEdge || xMid) && (yEdge || yMid)))
        return {};
    QSet<QString> names;
    if (x == 0)
        names.insert(QStringLiteral("Left"));
    if (x == 255)
        names.insert(QStringLiteral("Right"));
    if (y == 0)
        names.insert(QStringLiteral("Up"));
    if (y == 255)
        names.insert(QStringLiteral("Down"));
    return names;
}

QList<RecordContent> macroRecords(const QList<PavlinMacroKeyModel> &items)
{
    quint16 keys = 0;
    quint16 left = kNeutralStick;
    quint16 right = kNeutralStick;
    QList<RecordContent> out;
    for (const PavlinMacroKeyModel &item : items) {
        switch (item.keyState) {
        case PavlinKeyStatusEnum::KeyDown:
            if (!applyStick(item.name, true, left, right))
                keys |= controllerKeyMask(item.name);
            break;
        case PavlinKeyStatusEnum::KeyUp:
            if (!applyStick(item.name, false, left, right))
                keys &= ~controllerKeyMask(item.name);
            break;
        case PavlinKeyStatusEnum::KeyTime:
            if (const quint16 ms = delayMs(item.name))
                out.append(RecordContent{ms, keys, 0, left, right});
            break;
        }
    }
    out.append(RecordContent{0, 0, 0, kNeutralStick, kNeutralStick});
    return out;
}

QList<PavlinMacroKeyModel> macroItems(const QList<RecordContent> &records)
{
    quint16 keys = 0;
    quint16 left = kNeutralStick;
    quint16 right = kNeutralStick;
    QList<PavlinMacroKeyModel> out;
    for (const RecordContent &r : records) {
        appendKeyItems(r.keys & ~keys, true, out);
        appendKeyItems(keys & ~r.keys, false, out);
        appendStickItems(r.leftJoy, left, true, out);
        appendStickItems(r.rightJoy, right, false, out);
        if (r.msTimes != 0)
            out.append({PavlinKeyStatusEnum::KeyTime, 0, r.msTimes, QString::number(r.msTimes)});
        keys = r.keys;
        left = r.leftJoy;
        right = r.rightJoy;
    }
    return out;
}

} // namespace ControllerMacroSteps
