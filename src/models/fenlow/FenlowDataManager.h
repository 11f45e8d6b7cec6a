#pragma once

#include "device/HidRequestTransport.h"

// The Fenlow's request transport: requests prefixed 81 05; its replies
// carry a four-byte head, the 16-byte header at byte 4 and the payload from
// byte 20, and only the reply naming a waiting request's (command, offset)
// completes it.
class FenlowDataManager : public HidRequestTransport
{
    Q_OBJECT
public:
    explicit FenlowDataManager(QObject *parent = nullptr);

    static HidRequestRules rules();
    static FenlowDataManager &shared();
};
