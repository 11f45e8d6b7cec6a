#pragma once

#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class DeviceHub;

// Asks `keyboard` (taken by the step that asks for the read: the page's
// own keyboard, the card's device) for a version record: 0x0A the
// keyboard's (answered in the hub's version slot), 0x0C its receiver's
// (the receiver version slot). The request goes out to that keyboard in a
// turn of the keyboard's answer slots (PavlinAnswerTurn), whichever
// keyboard the hub addresses by then: it waits for a write, macro
// operation or update in progress, and whatever is asked after it waits
// for its answer, or for `timeoutMs` without one. Only an answer of that
// keyboard ends the read; another keyboard's version answer meanwhile
// reaches the slot's handler as it would without a read, and the read
// goes on waiting. The slot's handler (the page's) still gets the answer;
// `answered` runs with it too, while `context` lives (always without a
// context). Without a keyboard nothing is sent; a keyboard gone by its
// turn ends the read failed, nothing sent.
// GUI thread only.
void readPavlinVersion(DeviceHub *hub, const KeyboardTarget &keyboard, PavlinCmd cmd, QObject *context,
                       std::function<void(const QByteArray &record)> answered = {},
                       int timeoutMs = 3000);
