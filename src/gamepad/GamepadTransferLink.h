#pragma once

#include "device/ChunkedTransfer.h"
#include "device/ConfigTransferLink.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class GamepadDevice;
class DeviceHub;

// The controller device object a request goes through, and what the
// request owes on its device's line once it ends. A transfer link hears the
// object give up on a request (watch(), connected once per device): while
// the link waits, the wait ends and the request fails with
// GamepadTransferLink::failureText. A request the transfer gives up is
// cancelled on the device when it is still the one the link armed. Every
// requester that waits for a controller's answer (the transfer links,
// ControllerAsk, the profile page's read steps) notes its request here as
// it writes it (sending(), awaiting()), so that an answer taken after a
// resend owes the answers of its other sendings (oweOtherSendings()).
class ControllerRequestWatch
{
public:
    // Listens to `device` for `link`, whose wait flag is `waiting`;
    // `timedOut` runs (before the link fails) when the request the link
    // waits for was given up unanswered. The request is being written
    // (sending()).
    void watch(ConfigTransferLink *link, bool *waiting, const std::shared_ptr<GamepadDevice> &device,
               std::function<void()> timedOut = {});
    // A request is about to be armed and written to `device` (its next
    // request): its sendings are counted from here.
    void sending(const std::shared_ptr<GamepadDevice> &device);
    // Cancels the device's pending request when its request count is
    // still `cycle`.
    void cancel(qint64 cycle) const;

    // The request out awaits the answer naming `command` (and `offset`,
    // where its wait names one) of controller `deviceId`.
    void awaiting(qint32 deviceId, quint16 command, std::optional<quint32> offset);
    // The request out was given up unanswered: its answers are owed on the
    // line of the device it went to (GamepadTransferLink::owedPerRequest of
    // them, for owedForMs).
    void oweAnswers(DeviceHub *hub) const;
    // The request out took an answer after it was written more than once:
    // the answers of its other sendings may still come, behind the one
    // taken (a controller answers in order), and are owed (one fewer than
    // its sendings, as the device object counted them for that request,
    // for owedForMs).
    void oweOtherSendings(DeviceHub *hub) const;

private:
    std::weak_ptr<GamepadDevice> m_device;
    // The device's request count of the request out (its cycle).
    qint64 m_cycle = -1;
    QMetaObject::Connection m_failedConnection;
    std::function<void()> m_timedOut;
    qint32 m_awaitDevice = 0;
    quint16 m_awaitCommand = 0;
    std::optional<quint32> m_awaitOffset;
};

// Where a link's requests go: the controller it is addressed to, named by
// the step that asked for the request, whoever is connected when the
// request goes and whatever card the carousel shows meanwhile. A request
// finds no controller once that one has gone (a controller object of the
// same device id made again counts as the same controller), nor on a link
// nobody addressed: nothing is picked from the card shown. The one rule of
// every controller link.
class ControllerPin
{
public:
    // Every request goes to `device` from now on (null: to none).
    void address(const std::shared_ptr<GamepadDevice> &device);
    // The controller the next request goes to; null when none.
    std::shared_ptr<GamepadDevice> next(DeviceHub *hub) const;
    // Whether a controller was named (it may have gone since).
    bool isAddressed() const { return m_addressed; }

private:
    std::weak_ptr<GamepadDevice> m_address;
    qint32 m_addressId = 0;
    bool m_addressed = false;
};

// The chunked transfer over the hub's connected controller: each request
// arms the controller device object's pending request (which resends it and
// reports when it gives up) and awaits its answer on that controller alone
// (DeviceHub::controllerAnswers()): the answer naming the command asked
// (and, for the block's reads and writes, the offset) completes it, an error
// answer naming that command fails it; another controller's answers and
// this one's to other requests end nothing. When the transfer ends the
// waits this link put there are dropped. A read answer whose header carries
// a CRC-16 (not 0) that does not match its payload is asked for again, at
// most `reaskLimit` times; then the request fails. Every request goes to
// the controller the link is addressed to (address(), by the step that
// asked for the transfer), whatever card the carousel shows meanwhile; it
// is refused (send() false: the transfer fails at once) once that
// controller has gone, or when the link was never addressed. A request given up unanswered
// (its resends spent, or the transfer's time-out) leaves its answers owed
// on its device's line (ControllerAnswers::owe; a controller behind a
// receiver owes on the receiver's): late, they end nothing of the request
// out after it, and no slot hears them; so does one answered only after
// it was resent, for the answers of its other sendings. A request whose
// answer could not be told from one its device still owes (of its
// command) is held, unsent, until those have come or lapsed
// (ControllerAnswers::ask; isHolding(), then sent()).
class GamepadTransferLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    // `hub` nullptr: the program's hub at the time of each request.
    explicit GamepadTransferLink(DeviceHub *hub = nullptr, QObject *parent = nullptr);
    ~GamepadTransferLink() override;

    bool send(Request kind, const QByteArray &packet) override;
    void release() override;

    // Every request of this link goes to `device` (null: to none, each
    // refused).
    void address(const std::shared_ptr<GamepadDevice> &device) override { m_pin.address(device); }
    bool isHolding() const override { return m_holding; }
    // The controller the next request goes to (null: none).
    std::shared_ptr<GamepadDevice> device() const { return m_pin.next(hub()); }

    static QString noAnswerText() { return ChunkedTransfer::noAnswerText(); }
    static QString errorAnswerText() { return QStringLiteral("设备返回错误"); }
    static QString deviceLostText() { return QStringLiteral("设备已断开"); }
    static QString writeFailedText() { return QStringLiteral("发送数据失败"); }
    static QString corruptAnswerText() { return QStringLiteral("设备返回的数据校验失败"); }
    static constexpr int reaskLimit = 3;
    // How many answers one request given up may still bring (its first
    // sending and its device object's resends), and for how long.
    static constexpr int owedPerRequest = 4;
    static constexpr int owedForMs = 10000;
    // What a request the device object gave up on reports.
    static QString failureText(int deviceFailure);

private:
    DeviceHub *hub() const;
    void onAnswer(quint64 generation, const QByteArray &payload);
    bool arm(Request kind, const QByteArray &packet);
    // Writes the request armed, of generation `generation`, to `device`
    // (gone meanwhile: the request fails).
    void write(quint64 generation, const std::weak_ptr<GamepadDevice> &device);
    bool answerIntact(const QByteArray &payload) const;
    void onError(quint64 generation);
    void removeHandlers();

    QPointer<DeviceHub> m_hub;
    ControllerRequestWatch m_watch;
    quint64 m_generation = 0;
    bool m_waiting = false;
    // The request waits, unsent, for answers owed (ControllerAnswers::ask).
    bool m_holding = false;
    Request m_kind = Request::Read;
    QByteArray m_packet;
    int m_reasks = 0;
    qint64 m_cycle = -1; // the device's request count of the request this link armed
    ControllerPin m_pin;
};
