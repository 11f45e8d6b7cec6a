#pragma once

#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

// The SNorrow keyboard's 2.4 GHz receiver as it runs (not its bootloader),
// with the keyboard it carries. It answers the link query (81 04 0B: the
// acknowledgement of 0x0B whose byte 10 is 1 while a keyboard is linked)
// and tells the program on its own when the keyboard links or goes (the
// same status, unasked). While a keyboard is linked the keyboard's packets
// (81 04 ..., and the battery request 81 05 C0) reach it and it answers as
// on its cable (the state of this emulator is the keyboard's); without one
// they go unanswered. Its own firmware (the version read 81 05 21 and the
// update packets behind 81 05) is the receiver's: firmware() is its flash.
class EmulatedSNorrowReceiver : public EmulatedSNorrowKeyboard
{
    Q_OBJECT
public:
    static constexpr quint16 receiverPid = 0x2049;

    explicit EmulatedSNorrowReceiver(const HidDeviceInfo &info, QObject *parent = nullptr);

    // Links (or unlinks) the keyboard and sends the unasked link status.
    void linkKeyboard(bool linked);
    // Keyboard packets that went unanswered for want of a keyboard.
    int unanswered() const { return m_unanswered; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    int m_unanswered = 0;
};
