// The IlvanePlus's and the Ilvane's update flows in the fault matrix: the
// writer for a controller and the page for a receiver's bootloader.

#include "models/brindle/tests/BrindleFlowRun.h"

#include "models/ilvane/IlvanePlusDataManager.h"
#include "models/ilvane/IlvanePlusUpdateVC.h"
#include "models/ilvane/emulator/IlvaneEmulators.h"

namespace {

std::function<brindle_flows::BlockFlowSetup()> ilvaneFlowSetup(DeviceType kind, bool throughPage)
{
    return [kind, throughPage] {
        brindle_flows::BlockFlowSetup setup;
        setup.rules = IlvanePlusDataManager::rules();
        setup.family = DataManagerFamily::IlvanePlus;
        setup.kind = *IlvaneEmulators::kind(kind);
        if (throughPage)
            setup.page = [](HidRequestTransport *t) { return std::make_unique<IlvanePlusUpdateVC>(t); };
        return setup;
    };
}

const bool registeredIlvaneUpdateFlows = registerFaultMatrixFlows({
    {"IlvanePlus", brindle_flows::blockFlow(ilvaneFlowSetup(DeviceType::S_IlvanePlus, false)),
     brindle_flows::brindleReplyShape(), false, true},
    {"IlvaneReceiverBootPage", brindle_flows::blockFlow(ilvaneFlowSetup(DeviceType::S_IlvaneReceiverBoot, true)),
     brindle_flows::brindleReplyShape(), false, true},
});

} // namespace
