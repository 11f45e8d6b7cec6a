#pragma once

#include "device/ConfigTransferLink.h"
#include "gamepad/GamepadTransferLink.h"

#include "device/GamepadHeader.h"

#include <QMetaObject>
#include <QPointer>
#include <memory>

class GamepadDevice;
class DeviceHub;
class PlinketDataManager;

// The chunked transfer over a Plinket controller: each request goes out
// through the hub's PlinketDataManager as the controller's pending request,
// its answer awaited on that controller alone (DeviceHub::controllerAnswers:
// the command asked and, for the block's reads and writes, the offset; an
// error answer naming the command fails it). A transfer holds the manager
// from its first request until it ends (release()): one asked for while
// another link's runs waits in line, its first request going out once the
// other has ended (the engine's answer time-out counts that wait too). A
// read's answer counts only when the payload's CRC-16 matches where the
// header carries one; another controller's answers, and this one's to other
// requests, leave the request waiting. When the device object gives up, the
// controller goes away or refuses, the request fails. The waits this link
// put there are dropped when the transfer ends. Every request goes to the
// controller the link is addressed to (ControllerPin, named by the step
// that asked for the transfer), whatever card the carousel shows before it
// ends; once that controller has gone, or on a link never addressed, it is
// refused and the transfer fails at once. A request given up unanswered (its
// resends spent, or the transfer's time-out) leaves its answers owed on its
// device's line (ControllerAnswers::owe), as GamepadTransferLink's do: late,
// they end nothing of the request out after it. A request whose answer
// could not be told from one the controller still owes (of its command) is
// held, unsent, until those have come or lapsed (ControllerAnswers::ask).
class PlinketTransferLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    // `hub` nullptr: the program's hub at the time of each request.
    explicit PlinketTransferLink(DeviceHub *hub = nullptr, QObject *parent = nullptr);
    ~PlinketTransferLink() override;

    bool send(Request kind, const QByteArray &packet) override;
    void release() override;
    void address(const std::shared_ptr<GamepadDevice> &device) override { m_pin.address(device); }
    bool isHolding() const override { return m_held; }

private:
    DeviceHub *hub() const;
    bool sendNow(Request kind, const QByteArray &packet);
    // Writes the request of generation `generation` to `device` (gone
    // meanwhile: the request fails).
    void write(quint64 generation, const std::weak_ptr<GamepadDevice> &device);
    void onAnswer(quint64 generation, const QByteArray &payload);
    void onError(quint64 generation, quint16 command);
    void removeHandlers();
    void letGo();

    QPointer<DeviceHub> m_hub;
    QPointer<PlinketDataManager> m_manager;
    ControllerRequestWatch m_watch;
    quint64 m_generation = 0;
    bool m_waiting = false;
    // The request waits, unsent, for answers owed (ControllerAnswers::ask).
    bool m_held = false;
    // In line for the manager, or holding it.
    bool m_inLine = false;
    bool m_holding = false;
    Request m_kind = Request::Read;
    GamepadHeader m_asked{};
    QByteArray m_packet;
    qint64 m_cycle = -1;
    ControllerPin m_pin;
};
