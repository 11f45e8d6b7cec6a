#pragma once

#include "device/DeviceType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class HIDManager;

// Routes every input report by the current device kind: adapter status and
// keyboard replies to the hub's handler slots, live key states to the key
// sink (throttled), controller / receiver / bootloader replies to the
// controller reply parser, identity reports to the BootManager, receiver
// replies to the ReceiverManager, and every other family's reports to the
// data manager registered for it. It never answers the device.
//
// Every report carries the id of the device it came from. It ends only that
// device's pending requests and resends, and while a request to another
// device waits for its answer (HIDManager::mayAnswer) it is not routed as
// an answer at all; identity reports still reach the BootManager, which
// keeps its state per device.
class InputReportDispatcher
{
public:
    explicit InputReportDispatcher(HIDManager &hub) : m_hub(hub) {}
    void dispatch(qint32 deviceId, const QByteArray &report);

    // Whether a report can change anything here when the device kind is
    // `kind`: false for the controllers' plain input-state reports (byte 0
    // is 3), which no reply path reads, for the receivers' while the hub's
    // controller has no request pending (their only effect is to end it),
    // and for live key states while nothing takes them. Pure, so reader
    // threads may call it.
    static bool isHeard(DeviceType kind, QByteArrayView report, bool keyStatesHeard, bool controllerAwaits);

private:
    void keyboardReply(const QByteArray &report);
    void keyState(const QByteArray &report);
    void controllerRetryStop(qint32 deviceId);
    void keyboardRetryStop(qint32 deviceId);

    HIDManager &m_hub;
};
