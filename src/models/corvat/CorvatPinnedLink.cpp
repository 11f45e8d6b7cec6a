/*
 * Ties a transfer link to one controller when it is made and checks that this controller still
 * exists before handing a request to the base class.
 */
#include "models/corvat/CorvatPinnedLink.h"

#include "device/GamepadDevice.h"
#include "platform/Logging.h"

CorvatPinnedLink::CorvatPinnedLink(const std::shared_ptr<GamepadDevice> &controller, QObject *parent)
    : GamepadTransferLink(nullptr, parent)
{
    // A null controller leaves the link without an address, and send then refuses.
    if (controller)
        address(controller);
}

CorvatPinnedLink::~CorvatPinnedLink() = default;

bool CorvatPinnedLink::send(Request kind, const QByteArray &packet)
{
    if (!device()) {
        debugLog() << "motion request refused: its controller has gone, or the tab was made for none";
        return false;
    }
    return GamepadTransferLink::send(kind, packet);
}
