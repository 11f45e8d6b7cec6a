#pragma once

#include "device/KeyboardMapping.h"

#include <QList>
#include <QObject>

#include <optional>

class DeviceHub;

// What the program knows of one keyboard, as read from that keyboard and
// changed by the writes it acknowledged since: its profile block and its
// accessories' key records. One per keyboard, a child of the keyboard's
// device object, so it goes when the keyboard goes: a keyboard plugged in
// again is read again before anything depends on it. A write that takes a
// value the keyboard holds (a setting kept over a profile switch, a free
// macro slot, the lighting shown) takes it from the record of the keyboard
// it goes to, never from another's. GUI thread only.
class KeyboardHeld : public QObject
{
    Q_OBJECT
public:
    // The record of `keyboard` (made on first use); nullptr without one.
    static KeyboardHeld *of(QObject *keyboard);
    // The record of `keyboard` when one was made, else nullptr.
    static KeyboardHeld *find(const QObject *keyboard);
    // The profile `keyboard` was read to hold; none before a read of it
    // succeeded (and without a keyboard).
    static std::optional<KeyboardMappingInfo> profileOf(const QObject *keyboard);
    // The profile record of the keyboard `hub` shows (its connected
    // keyboard), for the families whose pages speak to that keyboard (the
    // Pavlin): what was read from it, the default profile until then.
    // Without a keyboard, the hub's own record, which no keyboard's write
    // takes. `hub` null: the program's hub.
    static KeyboardMappingInfo &shownProfile(DeviceHub *hub);
    // The profile record of `keyboard` (made with the default profile on
    // first use); without a keyboard, a default profile of none.
    static KeyboardMappingInfo &recordOf(QObject *keyboard);

    // The profile block as read (none until a read succeeded).
    std::optional<KeyboardMappingInfo> profile;
    // The accessories' key records as read (none until a read succeeded).
    std::optional<QList<QUORL_KEYBOARD_MAPPING_INFO>> accessories;

private:
    explicit KeyboardHeld(QObject *keyboard);
};
