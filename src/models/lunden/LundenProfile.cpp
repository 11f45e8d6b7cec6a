/*
 * Describes the Lunden's configuration block to the shared pages.
 */
#include "models/lunden/LundenProfile.h"

#include "models/lunden/LundenKeyCatalogue.h"

namespace LundenProfile {

ControllerFieldProfile fields()
{
    ControllerFieldProfile p;
    p.blockLength = 2348;
    // Each pair is slot 0's offset and the step per slot: slot 2's rumble field starts at 116 + 2
    // * 12 = 140.
    p.rumble = {116, 12};
    p.stickRanges = {152, 8};
    p.triggerRanges = {176, 8};
    p.specialFeatures = {200, 8};
    p.keyMap = {228, 92};
    p.featureCrc = true;
    p.keys = &LundenKeyCatalogue::catalogue();
    p.resumePollAfterMs = 300;
    return p;
}

} // namespace LundenProfile
