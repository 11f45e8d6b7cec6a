/*
 * Builds the two write profiles from one shared base and decides whether an edit may go to the
 * controller. The feature profile differs from the key-map profile only in the total length it
 * announces.
 */
#include "models/plinket/PlinketXboxProfile.h"

#include "models/plinket/PlinketTransferLink.h"

#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/views/ControllerWrites.h"

#include "device/KData.h"

#include <QPointer>

#include <limits>

namespace PlinketXboxProfile {

namespace {

ControllerFieldProfile base()
{
    ControllerFieldProfile p;
    p.blockLength = blockLength;
    p.keyMap = {228, 92};
    p.specialFeatures = {200, 8};
    p.featureCrc = false;
    // The tabs hold the live-input poll for their whole life: a write
    // holds it too and never hands it back on its own.
    p.resumePollAfterMs = std::numeric_limits<int>::max();
    p.saveAfterWrite = true;
    return p;
}

} // namespace

ControllerFieldProfile keyMapFields() { return base(); }

ControllerFieldProfile featureFields()
{
    ControllerFieldProfile p = base();
    p.blockLength = featureTotalLength;
    return p;
}

SlotFieldWriter &writer(const ControllerFieldProfile &profile, DeviceHub *hub, QWidget *page)
{
    // The link factory keeps a guarded pointer, so a hub destroyed before a link is made reads as
    // null instead of dangling.
    const QPointer<DeviceHub> on(hub);
    return ControllerWrites::writer(profile, QStringLiteral("plinket"),
                                    [on]() -> ConfigTransferLink * { return new PlinketTransferLink(on.data()); }, page);
}

std::optional<bool> sendsToController()
{
    // Checked before the slot, so a stored profile gives false even when its slot is out of range,
    // and the edit stays in memory.
    if (!KSaveKeyData::shared().isNeedSync)
        return false;
    if (!ControllerMacroLayout::currentSlot())
        return std::nullopt;
    return true;
}

QString badSlotText() { return SlotFieldWriter::badSlotText(); }

} // namespace PlinketXboxProfile
