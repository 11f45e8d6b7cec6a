#pragma once

#include "device/DeviceType.h"
#include "device/ReplyRoutes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class HIDManager;

// Routes every input report by the current device kind: adapter status to
// the hub's handler slots, identity reports (no kind yet) to the
// BootManager, and every other report along the route the kind's family
// registered (ReplyRoutes): to the shared parsers (keyboard replies and
// live key states, controller / receiver / bootloader replies, the
// ReceiverManager) or to the family's data manager. A kind no family
// routes has its reports dropped, with a log line. It never answers the
// device.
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
    friend class RoutedReply;
    DeviceType routeKind(qint32 deviceId) const;
    bool adapterStatus(qint32 deviceId, const QByteArray &report, ReplyRoute::AdapterStatus rule);
    void keyboardReply(qint32 deviceId, const QByteArray &report);
    void keyState(const QByteArray &report);
    void controllerRetryStop(qint32 deviceId);
    void keyboardRetryStop(qint32 deviceId);

    HIDManager &m_hub;
};
