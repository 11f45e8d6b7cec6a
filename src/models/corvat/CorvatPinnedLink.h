#pragma once

#include "gamepad/GamepadTransferLink.h"

// The transfer link of a controller's motion writes: every request goes to
// the controller the link was made for (the one its tab was made for),
// whatever card the carousel shows meanwhile, as a link addressed to it
// (ControllerPin). A write and the save that follows it, and a read's
// re-ask, reach the device they were started for; when that device has
// gone, or the tab was made with no controller, the request is refused and
// nothing is sent (the transfer fails at once and its caller hears so). The
// hub's connected controller is never read for a target nor touched. GUI
// thread only.
class CorvatPinnedLink : public GamepadTransferLink
{
    Q_OBJECT
public:
    explicit CorvatPinnedLink(const std::shared_ptr<GamepadDevice> &controller, QObject *parent = nullptr);
    ~CorvatPinnedLink() override;

    bool send(Request kind, const QByteArray &packet) override;
};
