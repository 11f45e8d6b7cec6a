#pragma once

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "emulator/EmulatedDevice.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/SlotFieldWriter.h"

#include <QCoreApplication>
#include <QList>

// What the tests of a controller's field writes share.
namespace FieldWrites {

// What a field write of the store needs: writes kept in sync with the
// controller, the first slot current, the default Switch record.
inline void prepare()
{
    KSaveKeyData::shared().isNeedSync = true;
    GamepadManager::shared().currentSlot = ConfigSlotState(0);
    KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
}

// The writers let go are deleted; the current slot is the first again.
inline void end()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
}

// A 2768-byte block of which only the vibration levels are written, each
// write followed by the save.
inline ControllerFieldProfile rumbleOnly()
{
    ControllerFieldProfile profile;
    profile.blockLength = 2768;
    profile.rumble = {116, 12};
    profile.saveAfterWrite = true;
    return profile;
}

// The header commands of the controller requests written to `d` (reports
// 81 xx followed by the header), in order.
inline QList<quint16> commandsWritten(const EmulatedDevice &d)
{
    QList<quint16> out;
    for (const QByteArray &r : d.outputReports())
        if (r.size() >= 4 && quint8(r.at(0)) == GamepadDevice::REPORTID_OUT)
            out << quint16(quint8(r.at(2)) | (quint8(r.at(3)) << 8));
    return out;
}

} // namespace FieldWrites
