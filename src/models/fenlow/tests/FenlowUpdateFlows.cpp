// The Fenlow's update flows in the fault matrix: the writer and the page.

#include "models/brindle/tests/BrindleFlowRun.h"

#include "models/fenlow/FenlowDataManager.h"
#include "models/fenlow/FenlowUpdateVC.h"
#include "models/fenlow/emulator/FenlowEmulators.h"

namespace {

std::function<brindle_flows::BlockFlowSetup()> fenlowFlowSetup(bool throughPage)
{
    return [throughPage] {
        brindle_flows::BlockFlowSetup setup;
        setup.rules = FenlowDataManager::rules();
        setup.family = DataManagerFamily::Fenlow;
        setup.kind = FenlowEmulators::kind();
        if (throughPage)
            setup.page = [](HidRequestTransport *t) { return std::make_unique<FenlowUpdateVC>(t); };
        return setup;
    };
}

// The status at bytes 4-5, the answered command at 6-7, the payload from 20.
FaultShape fenlowReplyShape()
{
    return FaultShape{setField(4, EmulatedBlockBootloader::refusedStatus), setField(6, 0x55), 3000, 20, 20};
}

const bool registeredFenlowUpdateFlows = registerFaultMatrixFlows({
    {"Fenlow", brindle_flows::blockFlow(fenlowFlowSetup(false)), fenlowReplyShape(), false, true},
    {"FenlowPage", brindle_flows::blockFlow(fenlowFlowSetup(true)), fenlowReplyShape(), false, true},
});

} // namespace
