#pragma once

#include "device/HidRequestTransport.h"

// Every request to a PlinketPro (controller, receiver and their boot modes)
// leaves through this transport: report 0x81, a packet-kind byte (4
// configuration and macros, 5 firmware, 0x5E screen picture), then the
// request data. Replies carry their header at byte 2; any report stops the
// resending, and a reply that matches no (command, offset) goes to a request
// of the same command, else to the one request that carried no header.
// What a request given up (unanswered at its deadline, or dropped while
// out) may still bring is owed on the controller's line, once per
// sending: late, it ends nothing and stops no resending, whoever sent the
// request (the transfer link, a write sequence).
class PlinketProDataManager : public HidRequestTransport
{
    Q_OBJECT
public:
    enum Kind : quint8 { Config = 4, Firmware = 5, Picture = 0x5E };

    explicit PlinketProDataManager(QObject *parent = nullptr);

    static HidRequestRules rules();
    // The program's transport.
    static PlinketProDataManager &shared();

    // A firmware-kind request to `to` (sendTo()).
    quint64 sendUpdate(const std::shared_ptr<GamepadDevice> &to, const QByteArray &data, bool expectsResponse,
                       Completion completion)
    {
        return sendTo(to, data, Firmware, expectsResponse, std::move(completion));
    }
};
