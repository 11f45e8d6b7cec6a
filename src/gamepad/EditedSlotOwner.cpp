#include "gamepad/EditedSlotOwner.h"

void EditedSlotOwner::take(const std::shared_ptr<GamepadDevice> &device, std::optional<int> slot)
{
    m_taken = device != nullptr;
    m_device = device;
    m_slot = slot;
}

bool EditedSlotOwner::claimed() const { return m_taken && !m_device.expired(); }

bool EditedSlotOwner::holds(const std::shared_ptr<GamepadDevice> &device, std::optional<int> slot) const
{
    if (!claimed())
        return true;
    return m_slot && slot && *m_slot == *slot && m_device.lock() == device;
}
