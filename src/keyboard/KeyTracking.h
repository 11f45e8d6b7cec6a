#pragma once

#include "keyboard/KeyboardEnums.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Turns successive live key reports into key and super-key events by
// remembering the previous state, and times them for the macro recorders.
// Fed on the GUI thread (the hub's reply routing); the states survive a
// disconnect, so a handler installed later sees only changes against them.
class KeyManager
{
public:
    static KeyManager &shared();

    QHash<int, bool> prevKeyStates;
    // When each held key was pressed (ms on the scheduler clock), by "key<k>".
    QHash<QString, qint64> pavlinkeyValue;
    quint16 previousSuperKeyValue = 0;
    std::function<void(int key, int ms, bool pressed)> handlerKey;
    std::function<void(SuperFunctionKey key, bool pressed)> handlerSuperKey;
    quint8 previousQuorlKeyValue = 0;
    bool isKeyDn = false;
    std::optional<qint64> lastUpdated; // ms on the scheduler clock
    // Seconds the feeders wait after a key report before their follow-up.
    double timaGap = 0.2;

    // One bit per key from byte 0 on: reports every key whose state changed
    // (every key on the first report) with its timing. Keys 128-130,
    // 138-142 and 151 are tracked but not reported.
    void processKeyBitmap(QByteArrayView bitmap);
    // (ms, flag): on a press the time since the last event, on a release the
    // hold time. A second press of key 0 while its first is held gives
    // (0, false) and changes nothing.
    std::pair<int, bool> measureKeyTiming(int key, const QString &name, bool pressed);
    void processSuperKeyMask(quint16 mask);

    // Back to the state of a fresh run (tests).
    void reset();
};

// One accessory key-state entry of a report.
struct SQuorlKeyInfo {
    quint8 keyindex = 0; // button bits: bit 0 = button 1 ... bit 3 = button 4
    quint16 joyData = 0;
    quint8 bettary = 0;
    quint8 realIndex = 0; // place among the report's non-empty entries
    friend bool operator==(const SQuorlKeyInfo &, const SQuorlKeyInfo &) = default;
};

// Turns the accessory key states of live key reports into button events.
// GUI thread; states survive a disconnect.
class KeyStateManager
{
public:
    static KeyStateManager &shared();

    QHash<quint8, quint8> keyboardStates;
    std::function<void(int accessory, int button, int pressed)> handlerQuorlKeyCLickEvent;

    void processKeyStates(QByteArrayView bytes);
    static QList<SQuorlKeyInfo> parseKeyStateEntries(QByteArrayView bytes);
    void fireKeyEvents(quint8 accessory, quint8 oldState, quint8 newState);

    void reset();
};

// The head of an accessory information record: bytes 0-15 and the u32 of
// bytes 16-19 (the connection status is head byte 14).
struct QuorlInfoHeader {
    QByteArray head;
    quint32 value = 0;
};
std::optional<QuorlInfoHeader> parseQuorlInfoHeader(QByteArrayView data);

// The kind 0-8 of an accessory's DeviceType byte (8: not an accessory).
int quorlDeviceKindForType(quint8 deviceType);
SuperKeyType superKeyTypeForDevice(int keyCount, int kind);
// An accessory's super-key type from its record's two bytes.
SuperKeyType superKeyTypeOfAccessory(quint8 deviceType, int keyCount);
