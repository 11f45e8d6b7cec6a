#pragma once

#include "device/HidRequestTransport.h"

// The Brindle's and its receiver's request transport. The prefix follows the
// hub's connected kind at each send: the receiver 81 04, the controller
// 81 05, either bootloader 05 alone; the report is zero-filled to 64 bytes.
// Replies carry their header at byte 2, and only the reply naming a waiting
// request's (command, offset) stops its resending and completes it: an
// unrelated report changes nothing, and an unanswered request ends after
// its fifth resend with noAnswerText().
class BrindleDataManager : public HidRequestTransport
{
    Q_OBJECT
public:
    explicit BrindleDataManager(QObject *parent = nullptr);

    static HidRequestRules rules();
    static BrindleDataManager &shared();
};
