#pragma once

#include "device/HidRequestTransport.h"

// The IlvanePlus's and the Ilvane's request transport (receivers and boot
// loaders included): the block protocol's matcher (header at byte 2, only
// the awaited reply counts) with the prefixes by role: a controller 81 05,
// a receiver 81 04, a bootloader 05 alone. It also carries the home card's
// edition query.
class IlvanePlusDataManager : public HidRequestTransport
{
    Q_OBJECT
public:
    explicit IlvanePlusDataManager(QObject *parent = nullptr);

    static HidRequestRules rules();
    static IlvanePlusDataManager &shared();
    // Every kind it speaks to.
    static QList<DeviceType> kinds();
};
