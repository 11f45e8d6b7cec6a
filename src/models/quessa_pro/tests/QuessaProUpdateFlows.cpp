// The QuessaPro's update flows in the fault matrix: the writer for the
// controller and the page for its bootloader (the Brindle's run on the
// QuessaPro transport).

#include "models/brindle/tests/BrindleFlowRun.h"

namespace {

const bool registeredQuessaProUpdateFlows = registerFaultMatrixFlows({
    {"QuessaPro", brindle_flows::brindleFlow(DeviceType::S_QuessaPro, false), brindle_flows::brindleReplyShape(),
     false, true},
    {"QuessaProBootPage", brindle_flows::brindleFlow(DeviceType::S_QuessaProBoot, true),
     brindle_flows::brindleReplyShape(), false, true},
});

} // namespace
