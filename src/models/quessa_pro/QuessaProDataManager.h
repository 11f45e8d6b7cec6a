#pragma once

#include "device/HidRequestTransport.h"

// The QuessaPro's request transport: the Brindle's matcher (header at byte
// 2, only the awaited reply counts) with the prefixes by role: the
// controller 81 05, its adapter 81 04, its bootloader 05 alone.
class QuessaProDataManager : public HidRequestTransport
{
    Q_OBJECT
public:
    explicit QuessaProDataManager(QObject *parent = nullptr);

    static HidRequestRules rules();
    static QuessaProDataManager &shared();
};
