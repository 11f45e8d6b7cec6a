#pragma once

#include <QtGlobal>

#include <memory>

class DeviceHub;
class PavlinKBDevice;

// The keyboard a request is made for. The step that asks for the request
// (the user's action, or the end of the request it follows) takes it, and
// the request carries it through its queue, its chunks and its read-back:
// it goes to that keyboard or, once that one has gone, fails as "the
// device was disconnected". A keyboard shown later never becomes the
// target of a request made before: a replugged keyboard is a new device
// object, so a target taken before the unplug stays gone.
class KeyboardTarget
{
public:
    KeyboardTarget() = default;
    explicit KeyboardTarget(const std::shared_ptr<PavlinKBDevice> &device);

    // The keyboard `hub` speaks to now (its connected keyboard): what a
    // step takes when it asks for a request. Empty without one.
    static KeyboardTarget connectedOn(const DeviceHub *hub);

    // The keyboard while it is there; null once it has gone (or was never
    // taken).
    PavlinKBDevice *device() const;
    std::shared_ptr<PavlinKBDevice> lock() const;
    // The device id it was taken with (-1 when none was).
    qint32 deviceId() const { return m_deviceId; }
    // A keyboard was taken (it may have gone since).
    bool isTaken() const { return m_deviceId >= 0; }
    // The keyboard is `other` (the same device, both still taken).
    bool isSameAs(const KeyboardTarget &other) const { return isTaken() && m_deviceId == other.m_deviceId; }

private:
    std::weak_ptr<PavlinKBDevice> m_device;
    qint32 m_deviceId = -1;
};
