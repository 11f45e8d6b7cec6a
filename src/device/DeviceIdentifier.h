#pragma once

#include "platform/HidDeviceInfo.h"

#include <memory>

class HIDManager;
class PavlinKBDevice;

// The hub's connect decision: by product id, report size, vendor id and,
// for a few product ids, the product name, a connected device becomes a
// carousel entry with its device object, the current device kind, the
// hub's device slots and the first command its model needs. Devices that
// identify themselves by a reply (bootloader, receiver, version, work
// mode) or that appear behind a receiver later are finished by the
// closures installed here.
class DeviceIdentifier
{
public:
    explicit DeviceIdentifier(HIDManager &hub) : m_hub(hub) {}
    void deviceConnected(const HidDeviceInfo &info);

    // The 16-byte product-id query header (cmd 8, len 4, totalLen 4).
    static QByteArray pidQuery();

private:
    bool steps1to7(const HidDeviceInfo &info, const std::shared_ptr<PavlinKBDevice> &K);
    bool tableC(const HidDeviceInfo &info, const std::shared_ptr<PavlinKBDevice> &K);
    bool tableB(const HidDeviceInfo &info, const std::shared_ptr<PavlinKBDevice> &K);

    HIDManager &m_hub;
};
