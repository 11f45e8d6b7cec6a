// The Brindle's update flows in the fault matrix: the writer for the
// controller and the receiver's bootloader, and the page for the receiver.

#include "models/brindle/tests/BrindleFlowRun.h"

namespace {

using brindle_flows::brindleFlow;
using brindle_flows::brindleReplyShape;

const bool registeredBrindleUpdateFlows = registerFaultMatrixFlows({
    {"Brindle", brindleFlow(DeviceType::S_Brindle, false), brindleReplyShape(), false, true},
    {"BrindleReceiverBoot", brindleFlow(DeviceType::S_BrindleReceiverBoot, false), brindleReplyShape(), false, true},
    {"BrindlePage", brindleFlow(DeviceType::S_BrindleReceiver, true), brindleReplyShape(), false, true},
});

} // namespace
