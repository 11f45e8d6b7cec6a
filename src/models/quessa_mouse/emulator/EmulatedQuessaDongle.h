#pragma once

#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"

// The QuessaMouse's 2.4 GHz dongle with the mouse paired to it. Like the
// mouse on its cable it takes each command as feature report 0 and is read
// back the same way, and it sends no input reports. It answers two
// commands itself: its version (00/81, with its own version bytes) and
// the mode switch (00/00 B0), which restarts it into its bootloader (its
// own product id; the bootloader is the mouse's). Every other command goes
// over the radio to the mouse, whose answer it hands back (the settings,
// battery, mappings and macros of the base are the mouse's); while the
// mouse is off or out of range (`mouseLinked` false) it refuses them with
// "failure" (A2) and nothing changes. The checks of the base (report size
// and id, declared lengths, groups) hold for both.
class EmulatedQuessaDongle : public EmulatedQuessaMouse
{
    Q_OBJECT
public:
    static constexpr quint16 appProductId = 0x2075;
    static constexpr quint16 bootProductId = 0x2086;

    explicit EmulatedQuessaDongle(bool inBootloader = false, QObject *parent = nullptr);

    bool mouseLinked = true;
    QByteArray dongleVersion = QByteArray::fromHex("010005000000");

protected:
    void handleApp(quint8 group, quint8 declared, quint8 type, quint8 id, const QByteArray &payload) override;
};
