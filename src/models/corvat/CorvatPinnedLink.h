#pragma once

#include "device/ConfigTransferLink.h"

#include <QPointer>
#include <memory>

class GamepadDevice;
class GamepadTransferLink;

// The transfer link of a controller's motion writes: every request goes to
// the controller the link was made for (the hub's connected controller
// then, or at its first request when there was none), whatever card the
// carousel shows meanwhile. A write and the save that follows it reach the
// device they were started for; when that device has gone the request is
// refused (the transfer fails with the device lost). Answers come through
// the hub's controller answer handlers, as for GamepadTransferLink, which
// does the framing and the waiting. Writes and saves only (a read's re-ask
// goes to the hub's connected controller). GUI thread only.
class CorvatPinnedLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    explicit CorvatPinnedLink(QObject *parent = nullptr);
    ~CorvatPinnedLink() override;

    bool send(Request kind, const QByteArray &packet) override;
    void release() override;

    // The device the requests go to (null: not picked yet, or gone).
    std::shared_ptr<GamepadDevice> device() const { return m_device.lock(); }

private:
    GamepadTransferLink *m_inner;
    std::weak_ptr<GamepadDevice> m_device;
    bool m_picked = false;
};
