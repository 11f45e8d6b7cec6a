#pragma once

#include "device/HidDeviceObject.h"

// The legacy keyboard object type. The program never creates one; the hub's
// slot that would hold it stays empty.
class KBDevice : public HidDeviceObject
{
    Q_OBJECT
public:
    using HidDeviceObject::HidDeviceObject;
};
