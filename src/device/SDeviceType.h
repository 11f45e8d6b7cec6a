#pragma once

#include "device/DeviceType.h"

#include <QString>

// Turns a device kind and its edition into the home-page image name and the
// display name shown on the home page and the firmware-update pages.
//
// Usage: set `type` and `currentNumber`, call imageName() (stores
// `imgName`), then displayName(). Neither reads `currentWireless`.
class SDeviceType
{
public:
    // The one instance the program uses (GUI thread only).
    static SDeviceType &shared();

    DeviceType type = DeviceType::None;
    QString imgName;
    int currentNumber = 0; // edition or colour variant, 0 when none
    ConnectionType currentWireless = ConnectionType::usb;

    // Sets `imgName` from `type` and `currentNumber` (empty for kinds
    // without artwork).
    void imageName();
    // The display name of `type` and `currentNumber` in the current
    // interface language; the object is not changed.
    QString displayName() const;

    // The two lookups as pure functions.
    static QString imageNameFor(DeviceType type, int edition);
    static QString displayNameFor(DeviceType type, int edition);
};
