#pragma once

#include "models/corvat/CorvatLightView.h"
#include "models/gassin/SGassinModel.h"

// The SGassin function page's lighting tab: the Corvat lighting tab on the
// SGassin slot being edited (SGassinConfigData's currentSGassinConfig) and
// the SGassin block, registered for the family "gassin".
//
// Themes go through the section writer (chase 12 bytes at 2384 + 12s,
// hotwheel 16 at 2420 + 16s, custom 100 at 2468 + 100s, totalLen 2768),
// then the mode command (0x40; off, which writes no theme, is sent twice),
// its answer, 0.2 s and the save; at most one write per 0.35 s, the latest
// edit written once the wait is over. The controller's key reporting is
// off while the tab is shown; a keyboard plugged beside the controller is
// sent nothing.
// The picture is "Gassin-light" with rings of radii 41 and 60.
namespace SGassinLightView {

CorvatLightView::LightPageProfile profile();
LightRingLayout rings();

} // namespace SGassinLightView
