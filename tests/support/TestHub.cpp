/*
 * Keeps one HIDManager behind two members that must agree: m_hub owns it, and m_view is the same
 * object seen as a DeviceHub. Construction, moves and reset() change both together. The calls
 * forwarded through m_hub dereference it without a check, so a hub must be in place before they
 * are used.
 */
#include "support/TestHub.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"

#include <utility>

TestHub::TestHub(HidBackend *backend, Scheduler *scheduler)
    : m_hub(std::make_unique<HIDManager>(backend, scheduler))
    , m_view(m_hub.get())
{
}

// Defaulted here because the header only declares HIDManager, and unique_ptr needs the complete
// type to delete it.
TestHub::TestHub() = default;
TestHub::~TestHub() = default;

// Moving a raw pointer leaves its value behind, so exchange nulls the source's view; otherwise its
// operator bool would stay true with no hub behind it.
TestHub::TestHub(TestHub &&other) noexcept
    : m_hub(std::move(other.m_hub))
    , m_view(std::exchange(other.m_view, nullptr))
{
}

TestHub &TestHub::operator=(TestHub &&other) noexcept
{
    m_hub = std::move(other.m_hub);
    m_view = std::exchange(other.m_view, nullptr);
    return *this;
}

void TestHub::reset()
{
    // Cleared first, so get() is already null while the hub's destructor runs.
    m_view = nullptr;
    m_hub.reset();
}

// With no hub held this passes null, the same as clearShared().
void TestHub::setShared() { HIDManager::setShared(m_hub.get()); }
void TestHub::clearShared() { HIDManager::setShared(nullptr); }
// Only the hub derives from DeviceHub.
void TestHub::setShared(DeviceHub *hub) { HIDManager::setShared(static_cast<HIDManager *>(hub)); }

void TestHub::deviceConnected(const HidDeviceInfo &info) { m_hub->deviceConnected(info); }
void TestHub::hidReadData(qint32 id, const QByteArray &report) { m_hub->hidReadData(id, report); }

std::shared_ptr<GamepadDevice> TestHub::makeGamepadDevice(const HidDeviceInfo &info)
{
    return m_hub->makeGamepadDevice(info);
}

std::shared_ptr<GamepadDevice> TestHub::makeGamepadDevice(DeviceHub &hub, const HidDeviceInfo &info)
{
    return static_cast<HIDManager &>(hub).makeGamepadDevice(info);
}

std::shared_ptr<PavlinKBDevice> TestHub::makePavlinKBDevice(const HidDeviceInfo &info)
{
    return m_hub->makePavlinKBDevice(info);
}

std::shared_ptr<MouseDevice> TestHub::makeMouseDevice(const HidDeviceInfo &info)
{
    return m_hub->makeMouseDevice(info);
}

AllDeviceModel TestHub::makeEntry(DeviceType type, const std::shared_ptr<HidDeviceObject> &object,
                                  GamepadMode platform, ConnectionType connection)
{
    return m_hub->makeEntry(type, object, platform, connection);
}

void TestHub::appendEntry(const AllDeviceModel &entry) { m_hub->appendEntry(entry); }
bool TestHub::hasEntry(DeviceType type) const { return m_hub->hasEntry(type); }
bool TestHub::hasEntry(const std::function<bool(const AllDeviceModel &)> &pred) const
{
    return m_hub->hasEntry(pred);
}
int TestHub::removeEntries(DeviceType type) { return m_hub->removeEntries(type); }

bool TestHub::isKeyboardAdapterPollActive() const { return m_hub->isKeyboardAdapterPollActive(); }
bool TestHub::isControllerPollActive() const { return m_hub->isControllerPollActive(); }
