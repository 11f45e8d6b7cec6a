#pragma once

#include <memory>
#include <optional>

class GamepadDevice;

// Whose slot a family's edited slot record holds: the record its function
// page edits is one program-wide buffer, given to each function page as it
// opens, so it holds one controller's slot at a time. A write of a
// controller puts back into it (a refusal, a read-back after a time-out)
// only while it holds the slot that write went to, on that controller: once
// another controller's page, another slot's, or a stored profile's has
// taken it, or its controller has gone, what the first controller holds is
// that controller's alone (its profile page reads it again when opened).
// GUI thread.
class EditedSlotOwner
{
public:
    // The record now holds `slot` (0-2) of `device`; no slot: a stored
    // profile, which no controller's write reaches.
    void take(const std::shared_ptr<GamepadDevice> &device, std::optional<int> slot);
    // Whether a write of `device` to its `slot` may put what that controller
    // holds into the record. A record no function page holds (none took it
    // yet, or the controller it was taken for has gone, and its pages with
    // it) is the one of whichever controller writes: nobody edits it until a
    // page takes it again.
    bool holds(const std::shared_ptr<GamepadDevice> &device, std::optional<int> slot) const;

private:
    // Taken for a controller that is still there (a controller plugged in
    // again is a new device object).
    bool claimed() const;
    bool m_taken = false;
    std::weak_ptr<GamepadDevice> m_device;
    std::optional<int> m_slot;
};
