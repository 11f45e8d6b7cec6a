/*
 * Turns raw key reports into change events by comparing each report with the state kept from the
 * one before. KeyManager handles the key bitmap, with timing, and the super key mask;
 * KeyStateManager handles the accessories' records. Both are shared objects whose saved state
 * decides what the next report triggers, so reports must be passed in the order they came. The
 * functions at the end keep no state and classify accessories.
 */
#include "keyboard/KeyTracking.h"

#include "device/ByteReader.h"
#include "platform/Scheduler.h"

KeyManager &KeyManager::shared()
{
    static KeyManager instance;
    return instance;
}

// Replaces the whole object, so the handlers return to a new object's values together with the
// saved states and have to be set again.
void KeyManager::reset() { *this = KeyManager(); }

void KeyManager::processKeyBitmap(QByteArrayView bitmap)
{
    QHash<int, bool> states;
    for (qsizetype i = 0; i < bitmap.size(); ++i) {
        for (int b = 0; b < 8; ++b) {
            // Bits count from the lowest: bit 2 of byte 16 is key 130.
            const int k = int(8 * i + b);
            const bool pressed = (quint8(bitmap.at(i)) >> b) & 1;
            states.insert(k, pressed);
            const auto prev = prevKeyStates.constFind(k);
            // With no saved states, as on the first report, each key counts as changed, released
            // ones included.
            if (!prevKeyStates.isEmpty() && prev != prevKeyStates.constEnd() && *prev == pressed)
                continue;
            const auto [ms, flag] = measureKeyTiming(k, QStringLiteral("key") + QString::number(k), pressed);
            Q_UNUSED(flag);
            // These keys are timed but not reported. Timing comes first, so they still move
            // lastUpdated and affect the next key's time.
            switch (k) {
            case 128: case 129: case 130: case 138: case 139: case 140: case 141: case 142: case 151:
                continue;
            default:
                break;
            }
            if (handlerKey)
                handlerKey(k, ms, pressed);
        }
    }
    prevKeyStates = std::move(states);
}

// A press returns the time since the previous event, a release the time since its own press: down
// at 1000 and up at 1080 gives 80. A release with no recorded press falls back to the previous
// event, or to 0.
std::pair<int, bool> KeyManager::measureKeyTiming(int key, const QString &name, bool pressed)
{
    const qint64 now = Scheduler::instance()->now();
    const auto since = [&](qint64 then) { return int(now - then); };
    if (pressed) {
        if (key == 0 && pavlinkeyValue.contains(name))
            return {0, false};
        const int ms = lastUpdated ? since(*lastUpdated) : 0;
        lastUpdated = now;
        pavlinkeyValue.insert(name, now);
        return {ms, true};
    }
    int ms = 0;
    if (const auto it = pavlinkeyValue.constFind(name); it != pavlinkeyValue.constEnd()) {
        ms = since(*it);
        pavlinkeyValue.remove(name);
    } else if (lastUpdated) {
        ms = since(*lastUpdated);
    }
    lastUpdated = now;
    return {ms, false};
}

void KeyManager::processSuperKeyMask(quint16 mask)
{
    // XOR leaves the bits that changed: from 0x0001 to 0x0003 it gives 0x0002, so one key is
    // reported as pressed.
    const quint16 changed = previousSuperKeyValue ^ mask;
    for (SuperFunctionKey k : allSuperFunctionKeys) {
        const quint16 bit = quint16(k);
        if ((changed & bit) && handlerSuperKey)
            handlerSuperKey(k, (mask & bit) != 0);
    }
    previousSuperKeyValue = mask;
}

KeyStateManager &KeyStateManager::shared()
{
    static KeyStateManager instance;
    return instance;
}

void KeyStateManager::reset() { *this = KeyStateManager(); }

QList<SQuorlKeyInfo> KeyStateManager::parseKeyStateEntries(QByteArrayView bytes)
{
    QList<SQuorlKeyInfo> out;
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        SQuorlKeyInfo e;
        e.keyindex = quint8(bytes.at(i));
        e.joyData = quint16(quint8(bytes.at(i + 1)) * 256 + quint8(bytes.at(i + 2)));
        e.bettary = quint8(bytes.at(i + 3));
        if (e.keyindex == 0 && e.joyData == 0 && e.bettary == 0)
            continue;
        // Counts kept records, not slots: if the second of three is all zero, the third gets 1.
        e.realIndex = quint8(out.size());
        out.append(e);
    }
    return out;
}

void KeyStateManager::processKeyStates(QByteArrayView bytes)
{
    for (const SQuorlKeyInfo &e : parseKeyStateEntries(bytes)) {
        const auto it = keyboardStates.constFind(e.realIndex);
        const bool known = it != keyboardStates.constEnd();
        // An accessory first seen with no key down is neither reported nor stored.
        if ((!known && e.keyindex == 0) || (known && *it == e.keyindex))
            continue;
        fireKeyEvents(e.realIndex, known ? *it : 0, e.keyindex);
        keyboardStates.insert(e.realIndex, e.keyindex);
    }
}

void KeyStateManager::fireKeyEvents(quint8 accessory, quint8 oldState, quint8 newState)
{
    // Only the low four bits raise events. Going from 1 to 4 releases key 1 and presses key 3.
    for (int n = 1; n <= 4; ++n) {
        const quint8 bit = quint8(1u << (n - 1));
        if (((oldState ^ newState) & bit) && handlerQuorlKeyCLickEvent)
            handlerQuorlKeyCLickEvent(accessory, n, (newState & bit) ? 1 : 0);
    }
}

std::optional<QuorlInfoHeader> parseQuorlInfoHeader(QByteArrayView data)
{
    if (data.size() < 20)
        return std::nullopt;
    ByteReader r(data);
    QuorlInfoHeader h;
    h.head = r.bytes(16);
    h.value = r.u32();
    return h;
}

int quorlDeviceKindForType(quint8 deviceType)
{
    switch (deviceType) {
    case 0x00: return 0;
    case 0x89: return 1;
    case 0x8A: return 2;
    case 0x8B: return 3;
    case 0x8C: return 4;
    case 0x8D: return 5;
    case 0x8E: return 6;
    case 0xFF: return 7;
    default: return 8;
    }
}

SuperKeyType superKeyTypeForDevice(int keyCount, int kind)
{
    switch (kind) {
    case 1: return keyCount == 1 ? SuperKeyType::singleKey : keyCount == 2 ? SuperKeyType::doubleKey : SuperKeyType::none;
    case 2:
    case 6: return SuperKeyType::joystick;
    case 4: return SuperKeyType::steeringWheel;
    case 5: return SuperKeyType::pedal;
    default: return SuperKeyType::none;
    }
}

SuperKeyType superKeyTypeOfAccessory(quint8 deviceType, int keyCount)
{
    const int kind = quorlDeviceKindForType(deviceType);
    // Type 0x89 is kind 1, where two keys give doubleKey; the other kinds ignore the key count.
    return kind == 8 ? SuperKeyType::none : superKeyTypeForDevice(keyCount, kind);
}
