#pragma once

#include "gamepad/SlotFieldWriter.h"

#include "device/GamepadEnums.h"

#include <QString>

#include <array>
#include <optional>

class ConfigTransferLink;
class DeviceHub;
class QWidget;

// Where the PlinketXbox function page's tabs write the slot being edited
// (KSaveGamepadData's current configuration) in the controller's 2348-byte
// configuration block, and the rules they share:
// - the key map of slot s at 228 + 92 x s (a flag and 22 values), entry i
//   4 x i further on, each packet totalLen 2348, no CRC;
// - the special-feature record of slot s at 200 + 8 x s (flag and feature
//   word), each packet totalLen 2768 (the figure the controller has always
//   been sent for this record), no CRC;
// - every acknowledged write is followed by the save command;
// - the tabs keep the live-input poll off (GamepadManager::controlNeedStop)
//   for their whole life; a write holds it as well and does not hand it
//   back after the usual pause.
namespace PlinketXboxProfile {

constexpr quint32 blockLength = 2348;
constexpr quint32 featureTotalLength = 2768;

ControllerFieldProfile keyMapFields();
ControllerFieldProfile featureFields();

// The connected controller's field writer of `profile` over the hub's
// PlinketDataManager (`hub` nullptr: the program's hub), held by the
// controller's write session, not by the page asking: its writes outlive
// the page.
SlotFieldWriter &writer(const ControllerFieldProfile &profile, DeviceHub *hub, QWidget *page = nullptr);

// Whether an edit of the current slot may go to the controller: false
// while a stored profile is edited (nothing is sent, the edit stays in
// memory) and true while the controller's own profile is edited with a
// slot of 0-2. Nothing (with the message) for the controller's own profile
// with any other slot: such an edit is refused.
std::optional<bool> sendsToController();
// What a page says when an edit is refused for the slot.
QString badSlotText();

} // namespace PlinketXboxProfile
