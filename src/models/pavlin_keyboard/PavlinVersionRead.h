#pragma once

#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class DeviceHub;

// How a version read ended, as its caller hears it.
enum class PavlinVersionEnd {
    Answered,     // the keyboard's record came (handed with it)
    TimedOut,     // no answer of that keyboard in time
    Disconnected, // the keyboard left before it answered (or had gone by the read's turn)
    NotSent,      // no keyboard was taken, or the request could not be written
};

// Asks `keyboard` (taken by the step that asks for the read: the page's
// own keyboard, the card's device) for a version record: 0x0A the
// keyboard's (answered in the hub's version slot), 0x0C its receiver's
// (the receiver version slot). The request goes out to that keyboard in a
// turn of the keyboard's answer slots (PavlinAnswerTurn), whichever
// keyboard the hub addresses by then: it waits for a write, macro
// operation or update in progress, and whatever is asked after it waits
// for its end. Only an answer of that keyboard ends the read; another
// keyboard's version answer meanwhile reaches the slot's handler as it
// would without a read, and the read goes on waiting. It ends once: with
// the answer, after `timeoutMs` without one, or at once when the keyboard
// is unplugged (its turns are given back then, so a request asked of a
// keyboard plugged in its place is not held). The slot's handler (the
// page's) still gets the answer; `done` is told how the read ended (with
// the record when answered), while `context` lives (always without a
// context). Without a keyboard nothing is sent and `done` is told at once.
// GUI thread only.
using PavlinVersionDone = std::function<void(PavlinVersionEnd ending, const QByteArray &record)>;
void readPavlinVersion(DeviceHub *hub, const KeyboardTarget &keyboard, PavlinCmd cmd, QObject *context,
                       PavlinVersionDone done = {}, int timeoutMs = 3000);
