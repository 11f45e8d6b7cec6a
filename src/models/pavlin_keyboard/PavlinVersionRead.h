#pragma once

#include "device/PavlinKBDevice.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class DeviceHub;

// Asks the hub's connected Pavlin keyboard for a version record: 0x0A the
// keyboard's (answered in the hub's version slot), 0x0C its receiver's
// (the receiver version slot). The request goes out in a turn of the
// keyboard's answer slots (PavlinAnswerTurn): it waits for a write, macro
// operation or update in progress, and whatever is asked after it waits
// for its answer, or for `timeoutMs` without one. The slot's handler (the
// page's) still gets the answer; `answered` runs with it too, while
// `context` lives (always without a context). Without a keyboard nothing
// is sent. GUI thread only.
void readPavlinVersion(DeviceHub *hub, PavlinCmd cmd, QObject *context,
                       std::function<void(const QByteArray &record)> answered = {},
                       int timeoutMs = 3000);
