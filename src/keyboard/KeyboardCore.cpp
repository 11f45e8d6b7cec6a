/*
 * Joins the keyboard code to the device layer through callbacks, and turns a device kind and its
 * status into the code that KeyBoardType::configure() takes. The callbacks look up the shared
 * KeyManager on each call, so they hold no state of their own.
 */
#include "keyboard/KeyboardCore.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyTracking.h"

namespace KeyboardCore {

void attach(DeviceHub &hub)
{
    PavlinKBDevice::setKeyCodeBlockBuilder([] {
        // Padded to the whole assignment: an unresolved choice reads as
        // mapping 0 of kind none.
        return SetKeyDataModel::buildKeyData().leftJustified(18, '\0');
    });
    hub.setKeyStateSink({
        [](quint16 mask) { KeyManager::shared().processSuperKeyMask(mask); },
        [](const QByteArray &bitmap) { KeyManager::shared().processKeyBitmap(bitmap); },
        [] { return KeyManager::shared().timaGap; },
    });
}

std::optional<int> editionCode(DeviceType kind, const std::optional<KeyboardConfig> &status, int modelNumber)
{
    switch (kind) {
    case DeviceType::PavlinKeyBoard:
        // The edition is in the status reply, so there is no code until one has been read; the
        // other kinds need no status.
        if (!status)
            return std::nullopt;
        return int(status->type);
    case DeviceType::S_TamskKB:
        return KeyBoardType::tamskDeviceCode;
    case DeviceType::S_NorrowKeyBoard:
    case DeviceType::S_NorrowKeyBoardReceiver:
        // Model number 1 gives 1001, which configure() maps to the second anniversary edition.
        return KeyBoardType::norrowDeviceCodeBase + modelNumber;
    default:
        return std::nullopt;
    }
}

} // namespace KeyboardCore
