#pragma once

#include "device/HidDeviceObject.h"

// A connected mouse: writes the mouse core's packets, padded to 64 bytes.
class MouseDevice : public HidDeviceObject
{
    Q_OBJECT
public:
    using HidDeviceObject::HidDeviceObject;
    bool send(const QByteArray &packet);
};

