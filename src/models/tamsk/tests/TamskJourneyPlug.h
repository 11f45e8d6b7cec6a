#pragma once

#include "support/Journey.h"

#include "models/tamsk/emulator/EmulatedTamsk.h"

#include "emulator/DeviceEmulators.h"

#include <QString>

// The Tamsk device `emulator` plugged (the Tamsk line is not on the
// shell's default list of devices).
inline void tamskJourneyPlug(Journey &j, const QString &emulator)
{
    auto list = j.shell().backend.matchingList();
    for (const quint16 pid : {EmulatedTamsk::keyboardPid, EmulatedTamsk::adapterPid}) {
        const HidDeviceInfo info = DeviceEmulators::makerDevice(pid, QString());
        list.append({info.vendorId, info.productId});
    }
    j.shell().backend.setMatchingList(list);
    ASSERT_NE(j.plug(emulator), nullptr);
}
