#pragma once

#include "models/corvat/CorvatGyroscopeTab.h"
#include "models/gassin/SGassinModel.h"

// The SGassin function page's motion tab: the Corvat motion tab on the
// SGassin slot being edited (SGassinConfigData's currentSGassinConfig),
// writing the 12-byte motion record through the section writer at
// 2348 + 12s with totalLen 2768 and no save (the function page saves on
// leaving). Registered for the family "gassin" as the gyroscope tab.
namespace SGassinGyroTab {

CorvatGyroscopeTab::GyroPageProfile profile();

} // namespace SGassinGyroTab
