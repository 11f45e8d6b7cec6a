#pragma once

#include <QByteArray>
#include <QtGlobal>

class HIDManager;

// Routes every input report by the current device kind: adapter status and
// keyboard replies to the hub's handler slots, live key states to the key
// sink (throttled), controller / receiver / bootloader replies to the
// controller reply parser, identity reports to the BootManager, receiver
// replies to the ReceiverManager, and every other family's reports to the
// data manager registered for it. It never answers the device.
class InputReportDispatcher
{
public:
    explicit InputReportDispatcher(HIDManager &hub) : m_hub(hub) {}
    void dispatch(qint32 deviceId, const QByteArray &report);

private:
    void keyboardReply(const QByteArray &report);
    void keyState(const QByteArray &report);
    void controllerRetryStop();
    void keyboardRetryStop();

    HIDManager &m_hub;
};
